#pragma once
// Strict GEDCOM, record by record: the corrected rows of one record (a level-0
// row and the rows below it) are gathered and rebuilt where the standard does
// not allow their shape, without losing a word: a nickname moves under the
// name, an e-mail address into a residence (5.5.1) or a note (5.5), the text
// of an event that takes no value into a TYPE, NOTE, PLAC or DATE row below
// it, a family's adoption into an EVEN with TYPE Adoption, a long text into
// CONC rows; text going on (CONC, CONT) below a row that takes none joined to
// its text or kept in a NOTE, a citation under SEX beside it, an alias by
// name as a NAME, an attribute without its text as an EVEN. The header gets the rows a file must have (GEDC, CHAR early, the
// submitter link, a short source mark), and the file its submitter record and
// trailer. Every change goes into the pass's error text and counts as one
// correction (CorrectionPass).

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "CorrectionPass.h"
#include "LineList.h"
#include "Rules.h"
#include "StrictDate.h"

namespace kvistra {

class StrictFile final : public LineSink {
public:
    // out: where the rebuilt rows go; pass: the file pass the rows come from.
    StrictFile(LineSink& out, CorrectionPass& pass);
    // A stage after it (the 7.0 writer) is told when each record's rows are in.
    StrictFile(RecordSink& out, CorrectionPass& pass);

    void Clear() override { out_.Clear(); }
    void Hide() override { out_.Hide(); }
    void AppendLine(std::u16string_view line) override;

    // After the last row: the last record, a submitter record the header's
    // link needs, and the trailer.
    void Finish();

    // The name of the submitter record added when the file has none.
    static constexpr std::u16string_view kSubmitterName = u"Okänd inskickare";
    // The source mark of a header that has none.
    static constexpr std::u16string_view kSourceMark = u"KVISTRA";

private:
    using Rows = std::vector<std::u16string>;
    using View = std::u16string_view;

    void EndRecord(std::u16string_view next);
    void RecordDone();
    void Write(std::size_t count);
    void AddHeader();
    void DropEmptyNotes(Rows& rows);
    void DropCharVersion(Rows& rows);
    void Header(Rows& rows);
    void Record(Rows& rows, std::u16string_view recordTag);
    void SplitLongRows(Rows& rows);
    void PlaceRows(Rows& rows);
    void OwnIds(Rows& rows);
    void SexSources(Rows& rows);
    void PersonRows(Rows& rows);
    void Continuations(Rows& rows);
    bool Continued(Rows& rows, std::size_t i);
    void PlaceDateNotes(Rows& rows);
    void FitLongValues(Rows& rows);
    // named: the text begins with the row's tag (the rows that lead to a
    // place higher up name it anyway).
    bool KeepWhole(Rows& rows, std::size_t row, View text, std::u16string& where, bool named = false);
    // A change of the rule: its text into the engine's error text, one
    // correction, and the watcher told (thisRow: about the row being added).
    void Change(Rule rule, View before, View after, std::initializer_list<View> text, bool thisRow = false);
    bool YNotTaken(std::uint64_t key, std::u16string_view recordTag) const;
    bool Is551() const;
    bool Is55() const;

    LineSink& out_;
    CorrectionPass& pass_;
    RecordSink* records_ = nullptr;
    Rows rows_;  // the current record: its first count_ strings
    std::size_t count_ = 0;
    std::u16string recordTag_;  // the tag of the current record's level-0 row
    std::u16string recordId_;   // and its id
    bool needs_ = false;        // a row of the record may need a strict rule
    int dateLevel_ = -1;        // the level of the record's row before, when it was a DATE row
    bool dateNote_ = false;     // the record has a NOTE beside a DATE row
    bool longValue_ = false;    // the record has a value that may be longer than its tag allows
    bool emptyNote_ = false;    // the record has a NOTE row without a value
    bool misplaced_ = false;    // the record has a row where its structure gives it no place
    // The packed tag of the last row of each level (a row's parent's tag).
    std::array<std::uint64_t, 100> levelKeys_{};
    bool headerDone_ = false;
    bool trailer_ = false;  // a "0 TRLR" record waits for the end of the file
    std::u16string link_;   // the header's submitter link ("@S0@")
    bool linkAdded_ = false;
    std::unordered_set<std::u16string> submitters_;  // ids of the submitter records
    std::u16string placed_;                          // the row KeepWhole wrote last
    std::size_t placedAt_ = 0;                       // and where
};

// The strict date rule on one DATE row (as the row rules left it, trimmed):
// what becomes of it (the strict value's action and whether a NOTE keeps the
// text). Drop: text names a row without a value (empty for a placeholder).
// Rewrite: out holds the new row, and after CR LF the NOTE row that keeps the
// text whole; text is the error text of the change.
StrictDate StrictDateRow(std::u16string_view row, const DateTest& dates, bool v551, std::u16string& out,
                         std::u16string& text);

}  // namespace kvistra
