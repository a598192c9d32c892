#pragma once
// The checks of a GEDCOM 7.0 file, row by row: the line grammar (levels
// without leading zeros, one blank between the parts, the cross-reference
// form, a leading "@" of a text doubled, no CONC, CONT only below a text
// payload, the characters the standard bans), the structures and their
// cardinalities (gedcom/Gedcom7Schema), the payload types with the 7.0 date,
// time and age grammar, the enumeration sets, pointers to the right kind of
// record, the extension tags and their declaration in HEAD.SCHMA, and that
// the file is UTF-8. GedcomChecker runs it for a file whose header names
// version 7.0; its problems, its row order and its pointer ids are
// GedcomChecker's (CheckHost).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "GedcomCheck.h"

namespace kvistra {

// What the 7.0 checks need of the checker that runs them.
class CheckHost {
public:
    virtual void Report(int row, Severity severity, ProblemKind kind,
                        std::initializer_list<std::u16string_view> pieces) = 0;
    // Gives out the problems of the rows before row (a record begins there).
    virtual void FlushBefore(int row) = 0;
    // A record's cross-reference id with its record type; a pointer to a
    // record of type target (gedcom::v7::StructureId; kNoStructure: any).
    virtual void Define(int row, std::u16string_view xref, std::uint16_t type) = 0;
    virtual void Refer(int row, std::u16string_view id, std::uint16_t target) = 0;

protected:
    ~CheckHost() = default;
};

class Gedcom7Check {
public:
    // encodingName: how the file is stored when that is not UTF-8 ("ANSI"),
    // empty for UTF-8 or not known.
    Gedcom7Check(CheckHost& host, std::u16string_view encodingName);
    ~Gedcom7Check();
    Gedcom7Check(const Gedcom7Check&) = delete;
    Gedcom7Check& operator=(const Gedcom7Check&) = delete;

    void Row(int row, std::u16string_view text);
    // After the last row (rows: how many there were).
    void Finish(int rows);

    // A record type's tag for the messages ("SNOTE"), "okänd" for none.
    static std::u16string_view RecordTag(std::uint16_t type);

    class Rows;

private:
    std::unique_ptr<Rows> rows_;
};

// The 7.0 value grammars, for the table tests.
namespace v7value {
bool IsDateValue(std::u16string_view value);
bool IsDatePeriod(std::u16string_view value);
bool IsDateExact(std::u16string_view value);
bool IsTime(std::u16string_view value);
bool IsAge(std::u16string_view value);
bool IsLanguage(std::u16string_view value);
bool IsMediaType(std::u16string_view value);
bool IsLatitude(std::u16string_view value);
bool IsLongitude(std::u16string_view value);
bool IsPersonalName(std::u16string_view value);
bool IsExtTag(std::u16string_view value);
bool IsXref(std::u16string_view value);  // "@I1@", not "@VOID@"
}  // namespace v7value

}  // namespace kvistra
