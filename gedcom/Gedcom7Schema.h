#pragma once
// The GEDCOM 7.0 grammar as data: every structure type with its tag, its
// payload type and its substructures with their cardinalities, the
// enumeration sets, the calendars with their months and epochs. A structure
// type is known by its context (HEAD.SOUR is "HEAD-SOUR", INDI.SOUR is
// "SOUR"): a row's type is found from its superstructure's type and its tag.
// The tables are written from the standard's published data by
// scripts/gedcom7-tables (Gedcom7Tables.inc).

#include <cstdint>
#include <span>
#include <string_view>

namespace kvistra::gedcom::v7 {

// What a structure's payload is.
enum class Payload : std::uint8_t {
    None,        // no payload
    YNull,       // "Y" or nothing
    Text,        // any text, also over several lines (Text, Special)
    Name,        // a personal name: text with the surname between two "/"
    Integer,     // a non-negative integer
    Date,        // a date value: a date, a period, a range, an approximation, or nothing
    DatePeriod,  // "FROM date [TO date]", "TO date", or nothing
    DateExact,   // day, month and year of the Gregorian calendar
    Time,        // hh:mm[:ss[.fraction]][Z]
    Age,         // [< or >] 35y 11m 8w 21d
    Enum,        // a value of the structure's enumeration set, or an extension tag
    ListEnum,    // enumeration values separated by commas
    ListText,    // texts separated by commas
    Language,    // a BCP 47 language tag
    MediaType,   // type/subtype[; parameters]
    FilePath,    // a URL, absolute or relative
    Uri,         // a URI
    TagDef,      // an extension tag, a blank and a URI (SCHMA.TAG)
    Latitude,    // N or S and degrees
    Longitude,   // E or W and degrees
    Pointer,     // a pointer to a record of one kind, or @VOID@
};

enum class Cardinality : std::uint8_t { ZeroOrOne, One, ZeroOrMore, OneOrMore };
constexpr bool IsRequired(Cardinality c) { return c == Cardinality::One || c == Cardinality::OneOrMore; }
constexpr bool IsSingle(Cardinality c) { return c == Cardinality::ZeroOrOne || c == Cardinality::One; }

using StructureId = std::uint16_t;
constexpr StructureId kNoStructure = 0xFFFF;
constexpr StructureId kDataset = 0;  // the whole file: its level-0 rows are its substructures
constexpr std::uint8_t kNoEnumSet = 0xFF;

struct StructureDef {
    std::u16string_view name;  // the last part of the type's URI: "INDI-NAME", "record-INDI"
    std::u16string_view tag;
    Payload payload;
    StructureId target;    // for a pointer: the record type it names
    std::uint8_t enumSet;  // for Enum, ListEnum: the set of its values
    std::uint16_t firstChild, childCount;
};

struct SubstructureDef {
    std::uint64_t key;  // TagKey(tag)
    std::u16string_view tag;
    StructureId type;
    Cardinality cardinality;
    std::uint8_t local;  // index among the superstructure's substructures
};

struct EnumSetDef {
    std::u16string_view name;
    std::u16string_view values;  // separated by one blank
};

struct CalendarDef {
    std::u16string_view name;    // "GREGORIAN"
    std::u16string_view months;  // separated by one blank
    std::u16string_view epochs;  // "BCE" or nothing
};

// The most substructures one structure type has (record-INDI's).
constexpr int kMaxSubstructures = 64;

// The table's structure types.
std::span<const StructureDef> Structures();
const StructureDef& Structure(StructureId id);
std::span<const SubstructureDef> Substructures(StructureId parent);
// The type of the substructure with the tag (TagKey) below parent; nullptr: none.
const SubstructureDef* FindSubstructure(StructureId parent, std::uint64_t key);
// The type by its name ("record-SNOTE"); kNoStructure: none.
StructureId FindStructure(std::u16string_view name);
// Whether the tag is one of the standard's (of some structure type).
bool IsStandardTag(std::u16string_view tag);

// Whether value is a standard value of the enumeration set.
bool InEnumSet(std::uint8_t set, std::u16string_view value);
// The values of the set, separated by one blank.
std::u16string_view EnumValues(std::uint8_t set);

// The calendar by its name; nullptr: not one of the standard's.
const CalendarDef* FindCalendar(std::u16string_view name);
bool HasMonth(const CalendarDef& calendar, std::u16string_view month);
bool HasEpoch(const CalendarDef& calendar, std::u16string_view epoch);

// Whether a GEDC.VERS value names version 7.0 ("7.0", "7.0.14").
bool IsVersion7(std::u16string_view vers);

}  // namespace kvistra::gedcom::v7
