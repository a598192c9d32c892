#pragma once
// The correction's rules by a stable id: the change report names the rule
// that made each change, and the pages of corrections list every id. An id,
// once given, keeps its meaning; a new rule gets a new id at the end.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kvistra {

enum class Rule : std::uint8_t {
    EmptyRow,           // an empty line removed
    HeaderSource,       // the header's "1 SOUR HOLGER" marked as corrected
    HeaderSubmitter,    // "0 @S1@ SUBM" is @S0@, the header gets its link
    HeaderForm,         // "2 FORM Lineage-Linked" under "1 GEDC" in capitals
    HeaderChar,         // the CHAR row names the save encoding
    NameMarks,          // "?" and "+" out of a NAME row
    EventY,             // a bare event gets "Y"
    EventY551,          // 5.5.1: the "Y" of BURI, ENGA, ADOP goes again
    TypeText,           // an empty "2 TYPE" gets "Kort text 1"
    EvenType,           // a TYPE after an EVEN gets "Kort text 2"
    DateCut,            // a date cut to what reads as a date
    DatePlaceholder,    // a date row whose whole value is "-", "--", "?" or "Döpt" removed
    EmptyText,          // an empty TITL or CONT row removed
    HolgerTag,          // one of Holger's own tags (_HDC, _H8S, ...) removed
    BelowRemovedRow,    // a row below a removed row, removed with it
    TagToNote,          // REMA, PARI, INFO, MISC become NOTE
    ForeToNick,         // FORE becomes NICK
    CommToEmail,        // COMM becomes EMAIL
    FormMa,             // "FORM MA" becomes "FORM TIFF"
    MediaFormName,      // a media format by the version's name (TIF/TIFF, jpg/jpeg)
    MediaFormMove,      // a link's FORM row (and the rows below it) under its FILE row
    MediaContNote,      // "3 CONT" of a link's title becomes "2 NOTE"
    MediaRemoved,       // a media row the version does not carry removed
    StrictDate,         // strict: a date into the date grammar (or a phrase)
    StrictNameNote,     // strict: the name as written kept in a NOTE
    StrictHeader,       // strict: the rows a header must have
    StrictSubmitter,    // strict: the submitter record and the header's one link to it
    StrictTrailer,      // strict: "0 TRLR" last in the file
    StrictEmptyNote,    // strict: a NOTE without text removed
    StrictEmail,        // strict: EMAIL where the version takes it
    StrictEventValue,   // strict: an event's text into a row below it
    StrictNick,         // strict: NICK under the NAME
    StrictConc,         // strict: a long row into CONC rows
    StrictDateNote,     // strict: a NOTE beside a DATE to a place that takes it
    StrictLongValue,    // strict: a value longer than its tag allows kept whole in a NOTE
    StrictFormName,     // strict: a media format by the version's name
    StrictAtSign,       // strict: "@" of a text written "@@"
    SaveEncoding,       // a note in the error list of the encoding the file is saved in
    StrictResidence,    // strict: address rows of a person or family into a residence
    Gedcom7Header,      // 7.0: the header's GEDC, no CHAR, no FORM, rows 7.0 has no place for
    Gedcom7Schema,      // 7.0: SCHMA with a TAG for every extension tag the file keeps
    Gedcom7Conc,        // 7.0: a CONC row joined into the text it goes on
    Gedcom7AtSign,      // 7.0: only a leading "@" of a text doubled
    Gedcom7Date,        // 7.0: a date in the 7.0 grammar, its phrase as PHRASE
    Gedcom7Media,       // 7.0: a media link as a multimedia record, FILE as URL, FORM as media type
    Gedcom7Note,        // 7.0: a note record as SNOTE, and the links to it
    Gedcom7Exid,        // 7.0: AFN, RFN, RIN as EXID with its TYPE
    Gedcom7Subn,        // 7.0: the submission record as a shared note, the header's link to it removed
    Gedcom7Age,         // 7.0: an age in the 7.0 syntax, its words as PHRASE
    Gedcom7Lang,        // 7.0: a language name as its language tag
    Gedcom7Enum,        // 7.0: an enumeration value in 7.0's letters, OTHER with a PHRASE
    Gedcom7Source,      // 7.0: a source citation without a record as a source record
    Gedcom7EventY,      // 7.0: an event with neither value nor rows below gets "Y"
    Gedcom7Empty,       // 7.0: a row with neither value nor rows below removed
    Gedcom7Tran,        // 7.0: ROMN and FONE as TRAN with LANG
    Gedcom7Alias,       // 7.0: an ALIA with a name, not a pointer, as NAME with TYPE AKA
    Gedcom7Role,        // 7.0: an association without a relation gets ROLE OTHER
    Gedcom7EvenType,    // 7.0: an EVEN without TYPE gets one
    Gedcom7Xref,        // 7.0: ids in 7.0's form; an id where 7.0 has none removed
    Gedcom7SexSource,   // 7.0: a source citation or text under SEX beside it, with a NOTE
    Gedcom7Tag,         // 7.0: another program's tag as an extension tag, tags in capitals
    Gedcom7NamePieces,  // 7.0: parts of a NAME that is not a person's removed or kept in a NOTE
    Gedcom7Input,       // a file whose header names 7.0, corrected and written as 7.0 without 7.0 chosen
    StrictConcJoined,   // strict: CONC rows where the structure takes none joined to the text they go on
    StrictContNote,     // strict: lines (CONT) where the structure takes none into a NOTE with the row's text
    StrictOwnId,        // strict: a record's own id repeated on a row below it removed
    StrictSexSource,    // strict: a source citation under SEX beside it, with a NOTE
    StrictAlias,        // strict: an ALIA with a name, not a pointer, as NAME (TYPE aka in 5.5.1)
    StrictAttribute,    // strict: a person's attribute without its text as EVEN with the tag as TYPE
    Count
};

inline constexpr std::array<std::string_view, static_cast<std::size_t>(Rule::Count)> kRuleIds = {
    "empty-row",
    "header-source",
    "header-submitter",
    "header-form",
    "header-char",
    "name-marks",
    "event-y",
    "event-y-551",
    "type-text",
    "even-type",
    "date-cut",
    "date-placeholder",
    "empty-text",
    "holger-tag",
    "below-removed-row",
    "tag-to-note",
    "fore-to-nick",
    "comm-to-email",
    "form-ma",
    "media-form-name",
    "media-form-move",
    "media-cont-note",
    "media-removed",
    "strict-date",
    "strict-name-note",
    "strict-header",
    "strict-submitter",
    "strict-trailer",
    "strict-empty-note",
    "strict-email",
    "strict-event-value",
    "strict-nick",
    "strict-conc",
    "strict-date-note",
    "strict-long-value",
    "strict-form-name",
    "strict-at-sign",
    "save-encoding",
    "strict-residence",
    "gedcom7-header",
    "gedcom7-schema",
    "gedcom7-conc",
    "gedcom7-at-sign",
    "gedcom7-date",
    "gedcom7-media",
    "gedcom7-note",
    "gedcom7-exid",
    "gedcom7-subn",
    "gedcom7-age",
    "gedcom7-lang",
    "gedcom7-enum",
    "gedcom7-source",
    "gedcom7-event-y",
    "gedcom7-empty",
    "gedcom7-tran",
    "gedcom7-alias",
    "gedcom7-role",
    "gedcom7-even-type",
    "gedcom7-xref",
    "gedcom7-sex-source",
    "gedcom7-tag",
    "gedcom7-name-pieces",
    "gedcom7-input",
    "strict-conc-joined",
    "strict-cont-note",
    "strict-own-id",
    "strict-sex-source",
    "strict-alias",
    "strict-attribute",
};
// Every rule has its id (a rule added without one would be reported unnamed).
static_assert(std::find(kRuleIds.begin(), kRuleIds.end(), std::string_view()) == kRuleIds.end());

constexpr std::string_view RuleId(Rule rule) { return kRuleIds[static_cast<std::size_t>(rule)]; }

// The rules that took one row, each once, in the order they took it.
class RuleList {
public:
    void Add(Rule rule) {
        for (std::size_t i = 0; i < count_; ++i)
            if (rules_[i] == rule) return;
        if (count_ < rules_.size()) rules_[count_++] = rule;
    }
    void Clear() { count_ = 0; }
    std::span<const Rule> View() const { return {rules_.data(), count_}; }

private:
    std::array<Rule, 6> rules_{};
    std::size_t count_ = 0;
};

}  // namespace kvistra
