#pragma once
// CorrectionPass: what strict mode (StrictFile) knows of the file pass it
// works in. It reads the pass's version, save encoding, the header's CHAR
// value and date test, may give a file without a version row one, and writes
// its changes into the pass's error text and correction count, through here
// and nowhere else. TGedCom_Converts is the pass.

#include <initializer_list>
#include <string_view>

#include "Rules.h"

namespace kvistra {

class DateTest;

class CorrectionPass {
public:
    // The version that governs the rules (FileVer); setting it governs the
    // rows from then on.
    virtual std::u16string_view FileVer() const = 0;
    virtual void SetFileVer(std::u16string_view v) = 0;
    // The name of the encoding the corrected file is saved in (the CHAR row's value).
    virtual std::u16string_view SaveType() const = 0;
    // The header's CHAR value as the source wrote it.
    virtual std::u16string_view SourceChar() const = 0;
    virtual const DateTest& Dates() const = 0;
    // The records are written as GEDCOM 7.0 after strict mode: the header
    // then gets no CHAR and no GEDC FORM.
    virtual bool Gedcom7() const = 0;
    // The source itself is a GEDCOM 7.0 file, written as 7.0 again: what it
    // holds in 7.0's own forms (file URLs, "@" in texts) stays as it is.
    virtual bool Gedcom7Source() const = 0;
    // One change of strict mode's rules: its text (the pieces, joined) goes
    // into the person's entry of the error list, it counts as one
    // correction, and the change report gets the rule and the rows before
    // and after. thisRow: a change of the row being corrected; else of rows
    // written before it.
    virtual void AddChange(Rule rule, std::u16string_view before, std::u16string_view after,
                           std::initializer_list<std::u16string_view> text, bool thisRow) = 0;
    // Whether the change report takes each change's rows before and after;
    // when it does not, a rule may give them empty rather than build them.
    virtual bool WantsRows() const = 0;
    // A change for the change report alone: the change before it gave its text.
    virtual void ReportChange(Rule rule, std::u16string_view before, std::u16string_view after) = 0;

protected:
    ~CorrectionPass() = default;
};

// Version order: texts compared code by code, a prefix sorting first.
inline bool VersionAtLeast(std::u16string_view v, std::u16string_view min) { return v.compare(min) >= 0; }

}  // namespace kvistra
