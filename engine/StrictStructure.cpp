#include "StrictStructure.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "CodeTags.h"
#include "GedcomSchema.h"
#include "GedcomDate.h"
#include "RecordRows.h"
#include "RowReader.h"
#include "StrictDate.h"
#include "TagKey.h"
#include "Text.h"

namespace kvistra {

// === Rule place: strict structure =========================================
// Strict mode's rules on whole records (StrictFile): the header (Header,
// DropCharVersion), the records (Record, SplitLongRows), long values
// (FitLongValues), notes beside dates (PlaceDateNotes) and the DATE row
// (StrictDateRow, with the date rules of StrictDate.cpp).

namespace {

using View = std::u16string_view;
using gedcom::TagKey;
using namespace std::string_view_literals;
using namespace records;

// A media format by the name the file's version uses: 5.5 names "jpeg" and
// "tiff", 5.5.1 "jpg" and "tif" (letter case ignored). Empty when the value
// is no such format or already has the version's name.
View MediaFormName(View value, bool v55, bool v551) {
    struct Names {
        View v55, v551;
    };
    static constexpr Names kNames[] = {{u"jpeg", u"jpg"}, {u"tiff", u"tif"}};
    const auto same = [](View a, View b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if ((a[i] >= u'A' && a[i] <= u'Z' ? a[i] + 32 : a[i]) != b[i]) return false;
        return true;
    };
    for (const Names& n : kNames) {
        if (v55 && same(value, n.v551)) return n.v55;
        if (v551 && same(value, n.v55)) return n.v551;
    }
    return {};
}

bool HasDigit(View s) {
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Tags whose text may go on in CONC rows below them (or beside them, for
// CONT and CONC rows themselves).
constexpr View kContinued[] = {u"NOTE", u"TEXT", u"CONT", u"CONC", u"AUTH", u"PUBL", u"TITL", u"SOUR"};
constexpr std::size_t kMaxText = 248;
constexpr std::size_t kMaxSourceMark = 20;
constexpr std::size_t kEarlyRows = 10;  // the header rows in which CHAR counts as early
constexpr View kFallbackVersion = u"5.5.1";

// Where a text of more than kMaxText characters is cut: between two
// characters that are not blanks, so that no reader that trims a row loses a
// space, and as far on as possible.
std::size_t CutPoint(View text) {
    for (std::size_t p = kMaxText; p > kMaxText / 2; --p)
        if (text[p - 1] != u' ' && text[p] != u' ') return p;
    return kMaxText;
}

// The standard's name of the save encoding for the CHAR row.
View CharName(View saveType) {
    if (saveType == u"UNICODE"sv || saveType == u"Big-endian"sv) return u"UNICODE";
    return saveType;
}

// --- The standard's facts -------------------------------------------------------
// Which rows are events, which take "Y" and how long a tag's value may be
// come from the standard's facts (gedcom::Schema). Where strict mode does
// otherwise, the difference is one of the named rules here.

using gedcom::Node;

// RESI of a person or of a family is an event here, in both versions: the
// exporter writes the residence's place as its value, which goes below it as
// an event's value does (the checker takes the value as it stands).
constexpr std::uint64_t kResiTag = TagKey(u"RESI");
// The events whose bare row the correction gives a " Y" (its rule chain and
// fill-ins), in the versions that allow the "Y": an event whose value goes
// below it is left as the correction writes it.
constexpr View kFilledWithY[] = {u"BIRT", u"CHR", u"BURI", u"ADOP", u"MARR", u"ENGA"};
// Values strict mode never cuts: a DATE has its own rule (StrictDateRow), a
// FILE path cut would name another file.
constexpr View kKeptWhole[] = {u"DATE", u"FILE"};
// EVEN has rules of its own (its value is its type; Record).
constexpr std::uint64_t kEvenTag = TagKey(u"EVEN");

// The structures whose bound for a tag differs from the tag's own, as strict
// mode tells them: by the row above (a record: level 0; a row below a
// record; either). The header's source is told apart first (LimitAt).
enum class Above : std::uint8_t { Record, Below, Any };
struct SizePlace {
    Above above;
    View tag;
    Node node;
};
constexpr SizePlace kSizePlaces[] = {
    {Above::Record, u"INDI", Node::Indi},    {Above::Record, u"SUBM", Node::SubmRec},
    {Above::Record, u"REPO", Node::RepoRec}, {Above::Below, u"SOUR", Node::SourCit},
    {Above::Any, u"FAMC", Node::IndiFamc},   {Above::Any, u"NAME", Node::Name},
    {Above::Any, u"FONE", Node::NameVar},    {Above::Any, u"ROMN", Node::NameVar},
    {Above::Any, u"REFN", Node::Refn},       {Above::Any, u"FORM", Node::Form551},
};

// How strict mode bounds a tag's values: never (kKeptWhole); a text that
// goes on in CONC rows only where a structure gives the tag a size of its
// own (a person's TITL); any other tag everywhere the standard gives a size.
enum class Bounding : std::uint8_t { Never, OwnPlaces, Everywhere };
template <std::size_t N>
bool IsOneOf(View tag, const View (&tags)[N]) {
    return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}
Bounding BoundingOf(gedcom::TagId id, View tag) {
    if (id == gedcom::kNoTag || IsOneOf(tag, kKeptWhole)) return Bounding::Never;
    return IsOneOf(tag, kContinued) ? Bounding::OwnPlaces : Bounding::Everywhere;
}

// The bound of a tag's value below a structure (Node::Count: anywhere else);
// 0: none to keep.
std::size_t Bound(gedcom::TagId id, Bounding how, Node node) {
    if (how == Bounding::Never) return 0;
    const gedcom::Schema& schema = gedcom::Schema::Get();
    const std::uint8_t size = schema.MaxSize(id, node);
    return how == Bounding::OwnPlaces && size == schema.MaxSize(id, Node::Count) ? 0 : size;
}

// What a tag is below a person or a family.
enum EventBits : std::uint8_t {
    kEventPlace = 1,  // it opens an event or an attribute: the rows below it are an event's
    kEvent = 2,       // an event that takes "Y" or nothing: any other value goes below it
    kY55 = 4,         // "Y" allowed in 5.5
    kY551 = 8,        // and in 5.5.1
    kFillY = 16,      // the correction gives its bare row " Y" where "Y" is allowed
    kNeedsText = 32,  // an attribute whose text the standard requires (OCCU)
};

struct TagFacts {
    std::uint64_t key = 0;
    // The smallest bound of the tag's value in the structures strict mode
    // tells apart (0: none): a value no longer than this fits anywhere.
    std::uint8_t smallest = 0;
    std::uint8_t person = 0, family = 0;  // EventBits
    // The versions in which the tag's text may go on in CONT and CONC rows in
    // some structure (gedcom::kV55, kV551; a known tag that never does: 0).
    std::uint8_t continued = 0;

    std::size_t Smallest() const { return smallest == 0 ? SIZE_MAX : smallest; }
};
bool IsEvent(const TagFacts& f) { return ((f.person | f.family) & kEvent) != 0; }

std::uint8_t EventBitsOf(gedcom::TagId id, std::uint64_t key, View tag, Node record) {
    const gedcom::Schema& schema = gedcom::Schema::Get();
    std::uint8_t bits = key == kResiTag ? kEvent : 0;
    for (const gedcom::Version v : {gedcom::Version::V55, gedcom::Version::V551}) {
        const gedcom::Rule* r = schema.Lookup(v, record, id);
        if (r == nullptr) continue;
        const bool event = r->child == Node::IndiEvent || r->child == Node::AdopEvent || r->child == Node::FamEvent;
        if (event || r->child == Node::Attr) bits |= kEventPlace;
        if (r->child == Node::Attr && r->value == gedcom::Value::Text) bits |= kNeedsText;
        if (!event || key == kEvenTag) continue;
        if (r->value == gedcom::Value::YNull) bits |= kEvent | (v == gedcom::Version::V55 ? kY55 : kY551);
        else if (r->value == gedcom::Value::None) bits |= kEvent;
    }
    if (IsOneOf(tag, kFilledWithY)) bits |= kFillY;
    return bits;
}

// The facts of the tags that have any, by packed tag: an open-addressed
// table, read for nearly every row.
struct FactsTable {
    // Room for eight times the tags: nearly every tag is found at its slot.
    static constexpr std::size_t kSlots = 1024;
    static constexpr std::size_t SlotOf(std::uint64_t key) {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 54);
    }
    std::array<TagFacts, kSlots> slots{};
};

// The versions in which a row of the tag takes CONT rows below it in some
// structure.
std::uint8_t ContinuedIn(gedcom::TagId id) {
    const gedcom::Schema& schema = gedcom::Schema::Get();
    const gedcom::TagId cont = schema.Find(u"CONT");
    std::uint8_t versions = 0;
    for (const gedcom::Version v : {gedcom::Version::V55, gedcom::Version::V551})
        for (int n = 0; n < gedcom::kNodeCount; ++n)
            if (const gedcom::Rule* r = schema.Lookup(v, static_cast<Node>(n), id);
                r != nullptr && schema.Lookup(v, r->child, cont) != nullptr)
                versions |= gedcom::Mask(v);
    return versions;
}

[[gnu::noinline, gnu::cold]] FactsTable BuildFacts() {
    FactsTable table;
    const gedcom::Schema& schema = gedcom::Schema::Get();
    for (gedcom::TagId id = 0; id < schema.TagCount(); ++id) {
        const View tag = schema.TagText(id);
        TagFacts f{TagKey(tag)};
        const Bounding how = BoundingOf(id, tag);
        const auto bound = [&](Node node) {
            if (const std::size_t b = Bound(id, how, node); b != 0 && (f.smallest == 0 || b < f.smallest))
                f.smallest = static_cast<std::uint8_t>(b);
        };
        bound(Node::Count);
        bound(Node::HeadSour);
        for (const SizePlace& place : kSizePlaces) bound(place.node);
        f.person = EventBitsOf(id, f.key, tag, Node::Indi);
        f.family = EventBitsOf(id, f.key, tag, Node::Fam);
        f.continued = ContinuedIn(id);
        // Every tag of the standard has its slot: the usual tags without
        // facts (DATE, SOUR, NOTE) are found at once, not after a search.
        std::size_t at = FactsTable::SlotOf(f.key);
        while (table.slots[at].key != 0) at = (at + 1) % FactsTable::kSlots;
        table.slots[at] = f;
    }
    return table;
}

// The facts of a packed tag (all 0 for a tag without any).
[[gnu::always_inline]] inline const TagFacts& FactsOf(std::uint64_t key) {
    static const FactsTable kTable = BuildFacts();
    static constexpr TagFacts kNone;
    if (key == 0) return kNone;
    for (std::size_t at = FactsTable::SlotOf(key);; at = (at + 1) % FactsTable::kSlots) {
        if (kTable.slots[at].key == key) return kTable.slots[at];
        if (kTable.slots[at].key == 0) return kNone;
    }
}

// Whether an event below a person or family takes "Y" in the version, and
// whether the correction gives its bare row one.
bool TakesY(std::uint8_t bits, bool v551) { return (bits & (v551 ? kY551 : kY55)) != 0; }
bool FilledWithY(std::uint8_t bits, bool v551) { return (bits & kFillY) != 0 && TakesY(bits, v551); }

// What a structure takes below it, as far as a kept text's NOTE goes.
enum class Kind : std::uint8_t {
    Other,    // no NOTE
    Noted,    // NOTE rows (a record, an association, a citation's record, ...)
    Head,     // the header: one NOTE, which goes on in CONT rows
    NoteRec,  // a note record: its text goes on in CONT rows
    Indi,
    Fam,
    SourRec,
    Event,     // an event or attribute: NOTE, and a PLAC that takes one
    NamePlac,  // a name or an event's place: NOTE (and FONE, ROMN in 5.5.1)
    Cit,       // a source citation: NOTE, and DATA
    CitData,   // a citation's DATA: DATE and TEXT, no NOTE
};

bool TakesNote(Kind k) {
    return k == Kind::Noted || k == Kind::Indi || k == Kind::Fam || k == Kind::SourRec || k == Kind::Event ||
           k == Kind::NamePlac || k == Kind::Cit;
}

Kind KindOf(Kind parent, int level, View tag, bool v551) {
    if (level == 0) {
        if (tag == u"HEAD"sv) return Kind::Head;
        if (tag == u"INDI"sv) return Kind::Indi;
        if (tag == u"FAM"sv) return Kind::Fam;
        if (tag == u"SOUR"sv) return Kind::SourRec;
        if (tag == u"NOTE"sv) return Kind::NoteRec;
        if (tag == u"REPO"sv || tag == u"OBJE"sv) return Kind::Noted;
        if (tag == u"SUBM"sv || tag == u"SUBN"sv) return v551 ? Kind::Noted : Kind::Other;
        return Kind::Other;
    }
    if (tag == u"SOUR"sv) return parent == Kind::Head ? Kind::Other : Kind::Cit;
    if (tag == u"CHAN"sv) return Kind::Noted;
    if (tag == u"OBJE"sv) return v551 ? Kind::Other : Kind::Noted;
    switch (parent) {
        case Kind::Indi:
            if (tag == u"NAME"sv) return Kind::NamePlac;
            if (FactsOf(TagKey(tag)).person & kEventPlace) return Kind::Event;
            for (View t : {u"FAMC"sv, u"FAMS"sv, u"ASSO"sv, u"BAPL"sv, u"CONL"sv, u"ENDL"sv, u"SLGC"sv})
                if (tag == t) return Kind::Noted;
            return Kind::Other;
        case Kind::Fam:
            if (FactsOf(TagKey(tag)).family & kEventPlace) return Kind::Event;
            return tag == u"SLGS"sv ? Kind::Noted : Kind::Other;
        case Kind::Event: return tag == u"PLAC"sv ? Kind::NamePlac : Kind::Other;
        case Kind::NamePlac: return v551 && (tag == u"FONE"sv || tag == u"ROMN"sv) ? Kind::NamePlac : Kind::Other;
        case Kind::SourRec: return tag == u"DATA"sv || tag == u"REPO"sv ? Kind::Noted : Kind::Other;
        case Kind::Cit: return tag == u"DATA"sv ? Kind::CitData : Kind::Other;
        default: return Kind::Other;
    }
}

// The rows of a record as a tree: each row's parent (npos for the first)
// and the kind of its structure.
struct Tree {
    std::vector<std::size_t> parent;
    std::vector<Kind> kind;
    Tree(const std::vector<std::u16string>& rows, bool v551) : parent(rows.size()), kind(rows.size()) {
        std::vector<std::size_t> open;  // the rows above the current one, by level
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Parsed p = Parse(rows[i]);
            const std::size_t level = p.level < 0 ? open.size() : static_cast<std::size_t>(p.level);
            if (open.size() > level) open.resize(level);
            parent[i] = open.empty() ? std::u16string::npos : open.back();
            kind[i] = p.level < 0 || open.size() < level
                          ? Kind::Other
                          : KindOf(open.empty() ? Kind::Other : kind[open.back()], p.level, p.tag, v551);
            open.push_back(i);
        }
    }
};

// The bound of rows[i]'s value where it stands (by the row above it and the
// record); 0: none to keep.
std::size_t LimitAt(const std::vector<std::u16string>& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    if (p.level <= 0) return 0;
    std::size_t up = i;
    Parsed parent;
    do parent = Parse(rows[--up]);
    while (up > 0 && (parent.level < 0 || parent.level >= p.level));
    Node node = Node::Count;
    if (parent.level == 1 && parent.tag == u"SOUR"sv && Parse(rows[0]).tag == u"HEAD"sv) {
        node = Node::HeadSour;
    } else {
        for (const SizePlace& place : kSizePlaces) {
            const bool above = place.above == Above::Any || (place.above == Above::Record) == (parent.level == 0);
            if (above && parent.tag == place.tag) {
                node = place.node;
                break;
            }
        }
    }
    const gedcom::TagId id = gedcom::Schema::Get().Find(p.tag);
    return Bound(id, BoundingOf(id, p.tag), node);
}

// What of a value fits in max characters: cut after a word where there is
// one in the second half, never between the two halves of a surrogate pair;
// blanks at the end go.
View Fitted(View value, std::size_t max) {
    std::size_t cut = max;
    if (cut < value.size() && value[cut] != u' ') {
        const std::size_t blank = value.substr(0, cut).rfind(u' ');
        if (blank != View::npos && blank >= max / 2) cut = blank;
    }
    if (cut > 0 && cut < value.size() && value[cut - 1] >= 0xD800 && value[cut - 1] <= 0xDBFF) --cut;
    View kept = value.substr(0, cut);
    while (!kept.empty() && kept.back() == u' ') kept.remove_suffix(1);
    return kept.empty() ? value.substr(0, cut) : kept;
}

// What of a name fits: its /surname/ and what follows it stay whole when
// they fit, and the given names before them are cut.
std::u16string FittedName(View value, std::size_t max) {
    const std::size_t first = value.find(u'/'), last = value.rfind(u'/');
    View given = value.substr(0, first == View::npos ? 0 : first);
    while (!given.empty() && given.back() == u' ') given.remove_suffix(1);
    if (first == View::npos || last == first || given.empty() || value.size() - first + 2 > max)
        return std::u16string(Fitted(value, max));
    const View surname = value.substr(first);
    return std::u16string(Fitted(given, max - surname.size() - 1)) + u" " + std::u16string(surname);
}


}  // namespace

StrictFile::StrictFile(LineSink& out, CorrectionPass& pass) : out_(out), pass_(pass) {}
StrictFile::StrictFile(RecordSink& out, CorrectionPass& pass) : out_(out), pass_(pass), records_(&out) {}

void StrictFile::RecordDone() {
    if (records_ != nullptr) records_->RecordDone();
}

bool StrictFile::Is551() const { return VersionAtLeast(pass_.FileVer(), u"5.5.1"sv); }
bool StrictFile::Is55() const { return pass_.FileVer() == u"5.5"sv; }

void StrictFile::Change(Rule rule, View before, View after, std::initializer_list<View> text, bool thisRow) {
    pass_.AddChange(rule, before, after, text, thisRow);
}

// A "Y" on an event of the record that its version gives no value.
bool StrictFile::YNotTaken(std::uint64_t key, View recordTag) const {
    const TagFacts& f = FactsOf(key);
    const std::uint8_t event = recordTag == u"FAM"sv ? f.family : recordTag == u"INDI"sv ? f.person : 0;
    return (event & kEvent) != 0 && !TakesY(event, Is551());
}

namespace {
bool IsAddressKey(std::uint64_t key) {
    static constexpr std::uint64_t kAddr = TagKey(u"ADDR"), kPhon = TagKey(u"PHON"), kFax = TagKey(u"FAX"),
                                   kWww = TagKey(u"WWW");
    return key == kAddr || key == kPhon || key == kFax || key == kWww;
}
}  // namespace

void StrictFile::AppendLine(View line) {
    // Compared by packed tag: every row of the file comes here.
    static constexpr std::uint64_t kHead = TagKey(u"HEAD"), kTrlr = TagKey(u"TRLR"), kSubm = TagKey(u"SUBM"),
                                   kNick = TagKey(u"NICK"), kEmail = TagKey(u"EMAIL"), kAdop = TagKey(u"ADOP"),
                                   kNote = TagKey(u"NOTE"), kDate = TagKey(u"DATE");
    const Parsed p = Parse<gedcom::kReadKey>(line);
    if (p.level == 0) {
        if (count_ != 0) EndRecord(line);
        if (!headerDone_ && p.key != kHead) AddHeader();
        needs_ = p.key == kHead || p.key == kTrlr;
        misplaced_ = p.key == kSubm;  // (a submitter record without its NAME)
        CopyInto(recordTag_, p.tag);
        CopyInto(recordId_, p.xref);
        if (p.key == kSubm && !p.xref.empty()) submitters_.emplace(p.xref);
    } else if (p.level == 1) {
        needs_ = needs_ || p.key == kNick || p.key == kEmail || p.key == kAdop || IsAddressKey(p.key) ||
                 (p.key == kSubm && p.value == link_) ||
                 (!p.value.empty() &&
                  (p.key == kEvenTag || (p.value != u"Y"sv ? IsEvent(FactsOf(p.key)) : YNotTaken(p.key, recordTag_))));
    } else if (p.key == kEmail) {
        needs_ = true;
    }
    if (p.level > 0) {
        // A row where its structure gives it no place: text going on below
        // a row whose text never does, the record's own id again.
        static constexpr std::uint64_t kCont = TagKey(u"CONT"), kConc = TagKey(u"CONC"), kSour = TagKey(u"SOUR"),
                                       kSex = TagKey(u"SEX");
        misplaced_ = misplaced_ || (p.key == kSour && levelKeys_[static_cast<std::size_t>(p.level - 1)] == kSex);
        if (p.key == kCont || p.key == kConc) {
            const TagFacts& parent = FactsOf(levelKeys_[static_cast<std::size_t>(p.level - 1)]);
            misplaced_ = misplaced_ ||
                         (parent.key != 0 && (parent.continued & (Is551() ? gedcom::kV551 : gedcom::kV55)) == 0);
        }
        misplaced_ = misplaced_ || (!p.xref.empty() && p.xref == recordId_);
        // A person's alias by name, an attribute without its text.
        static constexpr std::uint64_t kAlia = TagKey(u"ALIA");
        misplaced_ = misplaced_ ||
                     (p.level == 1 && (p.key == kAlia ? !p.value.empty() && !text::IsPointer(p.value)
                                                      : p.value.empty() && (FactsOf(p.key).person & kNeedsText) != 0));
    }
    if (p.level >= 0) levelKeys_[static_cast<std::size_t>(p.level)] = p.key;
    if (line.size() > kMaxText) needs_ = true;
    // A value longer than its tag allows; a NOTE beside a DATE row (a long
    // date's text, which not every structure takes there).
    if (p.level > 0 && p.value.size() > 1) longValue_ = longValue_ || p.value.size() > FactsOf(p.key).Smallest();
    if (p.key == kNote) {
        if (p.level == dateLevel_) dateNote_ = true;
        if (p.level > 0 && p.value.empty()) emptyNote_ = true;
    }
    dateLevel_ = p.key == kDate ? p.level : -1;
    // The record's rows reuse the strings of the records before.
    if (count_ < rows_.size()) CopyInto(rows_[count_], line);
    else rows_.emplace_back(line);
    // A media link's format by its name in the file's version ("2 FORM jpg"
    // in a 5.5 file is "2 FORM jpeg").
    if (p.level >= 2 && (p.value.size() == 3 || p.value.size() == 4) && p.key == TagKey(u"FORM")) {
        if (const View name = MediaFormName(p.value, Is55(), Is551()); !name.empty()) {
            std::u16string& row = rows_[count_];
            const std::u16string before = row;
            row.replace(row.size() - p.value.size(), p.value.size(), name);
            Change(Rule::StrictFormName, before, row, {u" "sv, before, u" -> "sv, row, u", "sv}, true);
        }
    }
    // A text that begins with one "@" and is no pointer has each "@" written
    // "@@" (GEDCOM's "@" of a text), so that no reader takes it for a pointer.
    // A DATE's "@#D" is its calendar escape.
    if (!p.value.empty() && p.value[0] == u'@' && p.level > 0 && p.key != kDate && text::BeginsWithLoneAt(p.value)) {
        std::u16string& row = rows_[count_];
        const std::u16string before = row;
        row.resize(row.size() - p.value.size());
        text::AppendAtsDoubled(row, View(before).substr(before.size() - p.value.size()));
        Change(Rule::StrictAtSign, before, row, {u" "sv, before, u" -> "sv, row, u", "sv}, true);
    }
    ++count_;
}

void StrictFile::EndRecord(View next) {
    const std::size_t count = count_;
    count_ = 0;
    // (No tag: rows before the file's first level-0 row.)
    needs_ = needs_ || dateNote_ || longValue_ || emptyNote_ || misplaced_ || recordTag_.empty();
    const bool dateNote = dateNote_, longValue = longValue_, emptyNote = emptyNote_, misplaced = misplaced_;
    dateNote_ = longValue_ = emptyNote_ = misplaced_ = false;
    if (!needs_) {
        // Nearly every record: no strict rule has anything to do.
        Write(count);
        return;
    }
    // The rules work on the record's strings where they are.
    rows_.resize(count);
    Rows& rows = rows_;
    // The record's tag, kept apart (recordTag_): the rules insert rows, and a
    // short row's text moves with its string.
    const std::u16string& headTag = recordTag_;
    if (emptyNote) DropEmptyNotes(rows);
    if (misplaced) PlaceRows(rows);
    {
        if (headTag == u"TRLR"sv) {
            // The trailer is the file's last row: one in the middle moves there.
            trailer_ = true;
            if (next.empty()) return;
            Change(Rule::StrictTrailer, rows[0], {}, {u" \"0 TRLR\" flyttad sist i filen, "sv});
            rows.erase(rows.begin());
        } else if (headTag == u"HEAD"sv) {
            Header(rows);
        } else {
            // The header's link that the submitter rule writes at the end of
            // the record before the submitter record, when the header already
            // has it.
            // (Compared in pieces: no string is built for every record.)
            const auto is = [](View row, View a, View b, View c) {
                return row.size() == a.size() + b.size() + c.size() && row.starts_with(a) &&
                       row.substr(a.size()).starts_with(b) && row.ends_with(c);
            };
            if (linkAdded_ && rows.size() > 1 && is(rows.back(), u"1 SUBM "sv, link_, {}) &&
                is(next, u"0 "sv, link_, u" SUBM"sv)) {
                Change(Rule::StrictSubmitter, rows.back(), {},
                       {u" \"1 SUBM "sv, link_, u"\" borttagen: huvudet har länken, "sv});
                rows.pop_back();
            }
            Record(rows, headTag);
            // Rows that Record moved into a structure (an address into a
            // residence) meet the structure's grammar there.
            if (misplaced) Continuations(rows);
            if (dateNote) PlaceDateNotes(rows);
            // (A text joined from its CONC rows may be longer than its tag allows.)
            if (longValue || misplaced) FitLongValues(rows);
            SplitLongRows(rows);
        }
    }
    Write(rows.size());
    needs_ = false;
}

// The record's first count rows out; a record sink takes the strings whole.
void StrictFile::Write(std::size_t count) {
    if (records_ != nullptr) return records_->TakeRecord(rows_, count);
    for (std::size_t i = 0; i < count; ++i) out_.AppendLine(rows_[i]);
}

// A file whose first record is not the header gets the header a file
// without those rows gets, before that record; the version it names governs
// the rows from here on.
void StrictFile::AddHeader() {
    Rows head = {u"0 HEAD"};
    Change(Rule::StrictHeader, {}, head[0], {u" \"0 HEAD\" tillagd, "sv});
    Header(head);
    for (const std::u16string& r : head) out_.AppendLine(r);
    RecordDone();
}

// A NOTE row with no text and no rows below it carries nothing.
void StrictFile::DropEmptyNotes(Rows& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Parsed p = Parse(rows[i]);
        if (p.level <= 0 || p.tag != u"NOTE"sv || !p.value.empty() || SubtreeEnd(rows, i) != i + 1) continue;
        Change(Rule::StrictEmptyNote, rows[i], {}, {u" \""sv, rows[i], u"\" utan text borttagen, "sv});
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i--));
    }
}

void StrictFile::Finish() {
    if (count_ != 0) EndRecord({});
    if (!link_.empty() && !submitters_.contains(link_)) {
        const std::u16string record = u"0 " + link_ + u" SUBM", name = u"1 NAME " + std::u16string(kSubmitterName);
        out_.AppendLine(record);
        out_.AppendLine(name);
        RecordDone();
        Change(Rule::StrictSubmitter, {}, record + u"\r\n" + name,
               {u" \"0 "sv, link_, u" SUBM\" tillagd (huvudets inskickare saknades), "sv});
    }
    if (!trailer_) Change(Rule::StrictTrailer, {}, u"0 TRLR"sv, {u" \"0 TRLR\" tillagd, "sv});
    out_.AppendLine(u"0 TRLR");
    RecordDone();
}

// --- The header --------------------------------------------------------------

void StrictFile::Header(Rows& rows) {
    headerDone_ = true;
    DropCharVersion(rows);
    // The header's dates before its version row have met no date rule yet.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Parsed p = Parse(rows[i]);
        if (p.level <= 0 || p.tag != u"DATE"sv) continue;
        const StrictDate d = StrictDateValue(p.value, pass_.Dates(), Is551());
        if (d.action == StrictDate::Action::Keep) continue;
        const std::u16string before = rows[i], value(p.value);
        if (d.action == StrictDate::Action::Drop) {
            if (SubtreeEnd(rows, i) != i + 1) continue;  // a DATE with rows below keeps them
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i--));
            Change(Rule::StrictDate, before, {}, {u" \""sv, before, u"\" borttagen, "sv});
            continue;
        }
        rows[i] = MakeRow(p.level, u"DATE", d.value);
        std::u16string text = before + u"-> " + rows[i], after = rows[i];
        if (d.note) {
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        MakeRow(p.level, u"NOTE", DateNoteText(value)));
            text += u" + " + LevelText(p.level) + u" NOTE";
            after.append(u"\r\n").append(rows[i + 1]);
        }
        Change(Rule::StrictDate, before, after, {text, u", "sv});
    }
    PlaceDateNotes(rows);
    FitLongValues(rows);
    SplitLongRows(rows);
    std::size_t sour = std::u16string::npos, gedc = std::u16string::npos, chr = std::u16string::npos;
    bool subm = false;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Parsed p = Parse(rows[i]);
        if (p.level != 1) continue;
        if (p.tag == u"SOUR"sv && sour == std::u16string::npos) sour = i;
        else if (p.tag == u"GEDC"sv && gedc == std::u16string::npos) gedc = i;
        else if (p.tag == u"CHAR"sv && chr == std::u16string::npos) chr = i;
        else if (p.tag == u"SUBM"sv && !subm) {
            subm = true;
            link_.assign(p.value);
        }
    }

    // A header without a source mark gets this program's; a long mark is cut
    // within 20 characters, and the whole mark, the exporting program's name,
    // stays in "2 NAME".
    if (sour == std::u16string::npos) {
        rows.insert(rows.begin() + 1, MakeRow(1, u"SOUR", kSourceMark));
        Change(Rule::StrictHeader, {}, rows[1], {u" \"1 SOUR "sv, kSourceMark, u"\" tillagd, "sv});
        for (std::size_t* at : {&gedc, &chr})
            if (*at != std::u16string::npos) ++*at;
    } else if (const Parsed p = Parse(rows[sour]); p.value.size() > kMaxSourceMark) {
        const std::u16string whole(p.value);
        View mark = View(whole).substr(0, kMaxSourceMark);
        if (const std::size_t cut = mark.rfind(u'_'); cut != View::npos && cut > 0) mark = mark.substr(0, cut);
        while (!mark.empty() && mark.back() == u' ') mark.remove_suffix(1);
        const std::u16string before = rows[sour];
        rows[sour] = MakeRow(1, u"SOUR", mark);
        std::u16string after = rows[sour];
        const std::size_t name = Child(rows, sour, u"NAME");
        if (name == std::u16string::npos) {
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(sour) + 1, MakeRow(2, u"NAME", whole));
            after.append(u"\r\n").append(rows[sour + 1]);
            if (gedc != std::u16string::npos && gedc > sour) ++gedc;
            if (chr != std::u16string::npos && chr > sour) ++chr;
        }
        Change(Rule::StrictHeader, before, after, {u" "sv, before, u" -> "sv, rows[sour], u" + 2 NAME, "sv});
        if (name != std::u16string::npos && Parse(rows[name]).value.find(whole) == View::npos) {
            // The mark joins the name the source gave (the text above names it).
            const std::u16string old(Parse(rows[name]).value), nameBefore = rows[name];
            rows[name] = MakeRow(2, u"NAME", old.empty() ? whole : old + u" (" + whole + u")");
            pass_.ReportChange(Rule::StrictHeader, nameBefore, rows[name]);
        }
    }

    // GEDC with VERS and FORM.
    View version = pass_.FileVer();
    if (!VersionAtLeast(version, u"5.0"sv)) version = kFallbackVersion;
    const std::u16string ver(version);
    if (gedc == std::u16string::npos) {
        rows.push_back(u"1 GEDC");
        rows.push_back(u"2 VERS " + ver);
        rows.push_back(u"2 FORM LINEAGE-LINKED");
        Change(Rule::StrictHeader, {}, u"1 GEDC\r\n2 VERS " + ver + u"\r\n2 FORM LINEAGE-LINKED",
               {u" \"1 GEDC\", \"2 VERS "sv, ver, u"\" och \"2 FORM LINEAGE-LINKED\" tillagda, "sv});
    } else {
        if (Child(rows, gedc, u"VERS") == std::u16string::npos) {
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(SubtreeEnd(rows, gedc)), u"2 VERS " + ver);
            Change(Rule::StrictHeader, {}, u"2 VERS " + ver, {u" \"2 VERS "sv, ver, u"\" tillagd, "sv});
        }
        const std::size_t form = Child(rows, gedc, u"FORM");
        if (form == std::u16string::npos) {
            if (!pass_.Gedcom7()) {  // (7.0 has no FORM)
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(SubtreeEnd(rows, gedc)),
                            u"2 FORM LINEAGE-LINKED");
                Change(Rule::StrictHeader, {}, u"2 FORM LINEAGE-LINKED"sv, {u" \"2 FORM LINEAGE-LINKED\" tillagd, "sv});
            }
        } else {
            std::u16string upper(Parse(rows[form]).value);
            for (char16_t& c : upper)
                if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
            if (upper == u"LINEAGE-LINKED"sv && Parse(rows[form]).value != upper) {
                const std::u16string before = rows[form];
                rows[form] = u"2 FORM LINEAGE-LINKED";
                Change(Rule::StrictHeader, before, rows[form], {u" "sv, before, u" -> 2 FORM LINEAGE-LINKED, "sv});
            }
        }
    }
    if (!VersionAtLeast(pass_.FileVer(), u"5.0"sv)) pass_.SetFileVer(ver);

    // CHAR among the first rows, naming the save encoding by the standard's name.
    chr = std::u16string::npos;
    for (std::size_t i = 1; i < rows.size() && chr == std::u16string::npos; ++i)
        if (const Parsed p = Parse(rows[i]); p.level == 1 && p.tag == u"CHAR"sv) chr = i;
    const View name = CharName(pass_.SaveType());
    if (chr == std::u16string::npos) {
        if (!name.empty() && !pass_.Gedcom7()) {
            rows.insert(rows.begin() + 1, MakeRow(1, u"CHAR", name));
            Change(Rule::StrictHeader, {}, rows[1], {u" \"1 CHAR "sv, name, u"\" tillagd, "sv});
        }
    } else {
        if (Parse(rows[chr]).value != name && !name.empty() && CharName(Parse(rows[chr]).value) == name) {
            const std::u16string before = rows[chr];
            rows[chr] = MakeRow(1, u"CHAR", name);
            Change(Rule::StrictHeader, before, rows[chr], {u" "sv, before, u" -> "sv, rows[chr], u", "sv});
        }
        if (chr >= kEarlyRows) {
            const std::size_t end = SubtreeEnd(rows, chr);
            std::rotate(rows.begin() + 1, rows.begin() + static_cast<std::ptrdiff_t>(chr),
                        rows.begin() + static_cast<std::ptrdiff_t>(end));
            Change(Rule::StrictHeader, rows[1], rows[1], {u" \"1 CHAR\" flyttad först i huvudet, "sv});
        }
    }

    // The link to the submitter record.
    if (!subm) {
        link_ = u"@S0@";
        linkAdded_ = true;
        rows.push_back(u"1 SUBM " + link_);
        Change(Rule::StrictSubmitter, {}, rows.back(), {u" \"1 SUBM "sv, link_, u"\" tillagd, "sv});
    }
}

// The version of a character set ("2 VERS ANSI Z39.47-1985" under "1 CHAR
// ANSEL") belongs to the set the source named; under another it is wrong.
void StrictFile::DropCharVersion(Rows& rows) {
    std::size_t chr = std::u16string::npos;
    for (std::size_t i = 1; i < rows.size() && chr == std::u16string::npos; ++i)
        if (const Parsed p = Parse(rows[i]); p.level == 1 && p.tag == u"CHAR"sv) chr = i;
    if (chr == std::u16string::npos) return;
    const std::size_t vers = Child(rows, chr, u"VERS");
    if (vers == std::u16string::npos) return;
    // The set the header names once its rules are done.
    View now = CharName(pass_.SaveType());
    if (now.empty()) now = Parse(rows[chr]).value;
    const View source = pass_.SourceChar();
    const auto same = [](View a, View b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
                   const auto upper = [](char16_t c) {
                       return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
                   };
                   return upper(x) == upper(y);
               });
    };
    if (same(now, source) || same(now, CharName(source))) return;
    const std::u16string before = rows[vers], name(now);
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(vers),
               rows.begin() + static_cast<std::ptrdiff_t>(SubtreeEnd(rows, vers)));
    Change(Rule::StrictHeader, before, {},
           {u" \""sv, before, u"\" under CHAR borttagen: teckenupps\u00e4ttningen \u00e4r nu "sv, name, u", "sv});
}

// --- Records -----------------------------------------------------------------

namespace {

// An e-mail address: one "@" with text on both sides, no blank, and no text
// going on in CONT or CONC rows below it.
bool IsEmailAddress(const std::vector<std::u16string>& rows, std::size_t i, View value) {
    const std::size_t at = value.find(u'@');
    if (at == 0 || at == View::npos || at + 1 == value.size() || value.find(u'@', at + 1) != View::npos ||
        value.find(u' ') != View::npos)
        return false;
    return Child(rows, i, u"CONT") == std::u16string::npos && Child(rows, i, u"CONC") == std::u16string::npos;
}

// An address row (ADDR, PHON, FAX, WWW) of a person or family (record) that
// the version takes only inside an event, such as a residence (RESI), not
// under the record.
bool ResidenceRow(View tag, bool v551, Node record) {
    static constexpr View kAddressTags[] = {u"ADDR", u"PHON", u"FAX", u"WWW"};
    if (!IsOneOf(tag, kAddressTags)) return false;
    const gedcom::Schema& schema = gedcom::Schema::Get();
    const gedcom::Version v = v551 ? gedcom::Version::V551 : gedcom::Version::V55;
    const gedcom::TagId id = schema.Find(tag);
    if (id == gedcom::kNoTag || schema.Lookup(v, record, id) != nullptr) return false;
    const gedcom::Rule* resi = schema.Lookup(v, record, schema.Find(u"RESI"));
    return resi != nullptr && schema.Lookup(v, resi->child, id) != nullptr;
}

}  // namespace

void StrictFile::Record(Rows& rows, View recordTag) {
    const bool v551 = Is551(), v55 = Is55();
    const bool individual = recordTag == u"INDI"sv, family = recordTag == u"FAM"sv;
    Rows nicks;  // the NICK rows and the rows below them, one level deeper
    std::vector<std::pair<std::size_t, std::u16string>> nickRows;  // each NICK row in nicks, and as it stood
    std::u16string value;  // a copy of the row's value for the rules that change the row; its room serves every row
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Without 5.5's EMAIL rule only level-1 rows ("1 ", "01 ") have work here.
        if (!v55 && (rows[i].empty() || (rows[i][0] != u'1' && rows[i][0] != u'0'))) continue;
        const Parsed p = Parse<gedcom::kReadKey>(rows[i]);
        if (p.level == 1 && p.key == TagKey(u"EMAIL") && TakesNote(KindOf(Kind::Other, 0, recordTag, v551)) &&
            !IsEmailAddress(rows, i, p.value)) {
            // A comment is no e-mail address: a note, its CONT and CONC rows with it.
            CopyInto(value, p.value);
            const std::u16string before = rows[i];
            rows[i] = MakeRow(1, u"NOTE", value);
            Change(Rule::StrictEmail, before, rows[i],
                   {u" 1 EMAIL "sv, value, u" -> 1 NOTE "sv, value, u" (ingen e-postadress), "sv});
            continue;
        }
        if (v55 && p.level >= 2 && p.key == TagKey(u"EMAIL")) {
            // GEDCOM 5.5 has no EMAIL: the address becomes a note.
            const std::u16string before = rows[i];
            rows[i] = MakeRow(p.level, u"NOTE", p.value);
            Change(Rule::StrictEmail, before, rows[i], {u" "sv, before, u" -> "sv, rows[i], u", "sv});
            continue;
        }
        if (v55 && p.level == 1 && p.key == TagKey(u"EMAIL") && recordTag == u"SUBM"sv) {
            // A 5.5 submitter has no EMAIL and no NOTE: the address joins its
            // postal address, its CONT rows as further lines (CONC rows joined to
            // their line), any other row below it kept below the address.
            const std::u16string address(p.value), before = rows[i];
            const std::size_t end = SubtreeEnd(rows, i);
            std::vector<std::u16string> lines{address};
            Rows kept;
            for (std::size_t k = i + 1; k < end; ++k) {
                const Parsed c = Parse(rows[k]);
                if (c.level == 2 && c.tag == u"CONT"sv) lines.emplace_back(c.value);
                else if (c.level == 2 && c.tag == u"CONC"sv) lines.back().append(c.value);
                else kept.push_back(rows[k]);
            }
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i), rows.begin() + static_cast<std::ptrdiff_t>(end));
            std::size_t addr = std::u16string::npos;
            for (std::size_t k = 1; k < rows.size() && addr == std::u16string::npos; ++k)
                if (const Parsed a = Parse(rows[k]); a.level == 1 && a.tag == u"ADDR"sv) addr = k;
            Rows moved;
            std::u16string text = u" 1 EMAIL " + address;
            if (addr == std::u16string::npos) {
                moved.push_back(MakeRow(1, u"ADDR", lines[0]));
                text += u" -> 1 ADDR " + lines[0];
            } else {
                moved.push_back(MakeRow(2, u"CONT", lines[0]));
                text += u" -> 2 CONT " + lines[0];
            }
            for (std::size_t k = 1; k < lines.size(); ++k) {
                moved.push_back(MakeRow(2, u"CONT", lines[k]));
                text += u" + 2 CONT " + lines[k];
            }
            moved.insert(moved.end(), kept.begin(), kept.end());
            const std::size_t at = addr == std::u16string::npos ? i : SubtreeEnd(rows, addr);
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
            std::u16string after = moved[0];
            for (std::size_t k = 1; k < lines.size(); ++k) after.append(u"\r\n").append(moved[k]);
            Change(Rule::StrictEmail, before, after,
                   {text, addr == std::u16string::npos ? u", "sv : u" under ADDR, "sv});
            // Go on with the row that followed the EMAIL row, wherever it is now.
            i = (at <= i ? i + moved.size() : i) - 1;
            continue;
        }
        if (p.level != 1 || !(individual || family)) continue;
        if (p.key == TagKey(u"NICK") && individual) {
            const std::size_t end = SubtreeEnd(rows, i);
            const std::size_t slot = nicks.size();
            for (std::size_t k = i; k < end; ++k) nicks.push_back(Relevel(rows[k], 1));
            nickRows.emplace_back(slot, std::move(rows[i]));  // (erased below)
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i), rows.begin() + static_cast<std::ptrdiff_t>(end));
            --i;
        } else if (p.key == TagKey(u"EMAIL")) {
            CopyInto(value, p.value);
            const std::u16string before = rows[i];
            if (v551) {
                // An e-mail address belongs to a residence's address structure.
                const std::size_t end = SubtreeEnd(rows, i);
                for (std::size_t k = i + 1; k < end; ++k) rows[k] = Relevel(rows[k], 1);
                rows[i] = u"2 EMAIL " + value;
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i), u"1 RESI");
                Change(Rule::StrictEmail, before, u"1 RESI\r\n" + rows[i + 1],
                       {u" 1 EMAIL "sv, value, u" -> 1 RESI + 2 EMAIL "sv, value, u", "sv});
                ++i;
            } else {
                rows[i] = MakeRow(1, u"NOTE", value);
                Change(Rule::StrictEmail, before, rows[i], {u" 1 EMAIL "sv, value, u" -> 1 NOTE "sv, value, u", "sv});
            }
        } else if (IsAddressKey(p.key) && ResidenceRow(p.tag, v551, individual ? Node::Indi : Node::Fam)) {
            // Address, telephone or web rows side by side: one residence that
            // holds them all.
            std::size_t end = i;
            std::u16string before, after = u"1 RESI", from, to = u" -> 1 RESI";
            for (Parsed q = p; q.level == 1 && ResidenceRow(q.tag, v551, individual ? Node::Indi : Node::Fam);
                 q = end < rows.size() ? Parse(rows[end]) : Parsed{}) {
                const std::size_t top = end;
                end = SubtreeEnd(rows, top);
                (before.empty() ? before : before.append(u"\r\n")).append(rows[top]);
                (from.empty() ? from.append(u" ") : from.append(u" + ")).append(rows[top]);
                for (std::size_t k = top; k < end; ++k) rows[k] = Relevel(rows[k], 1);
                after.append(u"\r\n").append(rows[top]);
                to.append(u" + ").append(rows[top]);
            }
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i), u"1 RESI");
            Change(Rule::StrictResidence, before, after, {from, to, u", "sv});
            i = end;  // the row after the last one moved, less the one the loop adds
        } else if (p.key == TagKey(u"ADOP") && family) {
            // Families have no adoption event: an EVEN of the type Adoption.
            // 5.5.1 gives the family's EVEN its descriptor as value too.
            CopyInto(value, p.value);
            const std::u16string before = rows[i];
            rows[i] = v551 ? u"1 EVEN Adoption" : u"1 EVEN";
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, u"2 TYPE Adoption");
            std::u16string text = u" 1 ADOP -> " + rows[i] + u" + 2 TYPE Adoption",
                           after = rows[i] + u"\r\n" + rows[i + 1];
            if (!value.empty() && value != u"Y"sv) {
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 2, MakeRow(2, u"NOTE", value));
                text += u" + 2 NOTE " + value;
                after.append(u"\r\n").append(rows[i + 2]);
            }
            Change(Rule::StrictEventValue, before, after, {text, u", "sv});
        } else if (p.key == TagKey(u"EVEN") && !p.value.empty() && (individual || v55)) {
            CopyInto(value, p.value);
            // The event's description: its TYPE, or a note beside a TYPE it has.
            const bool typed = Child(rows, i, u"TYPE") != std::u16string::npos;
            const View tag = typed || value.size() > 90 ? u"NOTE"sv : u"TYPE"sv;
            const std::u16string before = rows[i];
            rows[i] = u"1 EVEN";
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, MakeRow(2, tag, value));
            Change(Rule::StrictEventValue, before, rows[i] + u"\r\n" + rows[i + 1],
                   {u" 1 EVEN "sv, value, u" -> 1 EVEN + 2 "sv, tag, u" "sv, value, u", "sv});
        } else if (const TagFacts& f = FactsOf(p.key);
                   ((family ? f.family : f.person) & kEvent) != 0 && !p.value.empty()) {
            const std::uint8_t event = family ? f.family : f.person;
            if (p.value == u"Y"sv) {
                // A "Y" the version's event does not take: the row itself
                // says that the event happened. (7.0 takes it on every
                // event: a 7.0 file keeps its own.)
                if (TakesY(event, v551) || pass_.Gedcom7Source()) continue;
                const std::u16string before = rows[i];
                rows[i] = MakeRow(1, p.tag);
                Change(Rule::StrictEventValue, before, rows[i], {u" "sv, before, u" -> "sv, rows[i], u", "sv});
                continue;
            }
            CopyInto(value, p.value);
            // The value goes below the event: a date to DATE, a place to PLAC
            // (for the events whose value an exporter uses for the place),
            // anything else to NOTE.
            std::u16string date;
            if (Child(rows, i, u"DATE") == std::u16string::npos) {
                if (IsGedcomDateValue(value, DateLetters::Capitals, EraOf(v551)) && value.size() <= kMaxDateValue) {
                    date = OneBlankBetweenWords(value);
                    if (date.empty()) date = value;
                } else {
                    date = ConvertedDate(value, pass_.Dates(), v551);
                }
            }
            View tag = u"NOTE";
            std::u16string moved = value;
            if (!date.empty()) {
                tag = u"DATE";
                moved = date;
            } else if ((p.key == TagKey(u"RESI") || p.key == TagKey(u"BURI") || p.key == TagKey(u"CREM")) &&
                       !HasDigit(value) && value.size() <= 120 && Child(rows, i, u"PLAC") == std::u16string::npos) {
                tag = u"PLAC";
            }
            const bool fill = FilledWithY(event, v551);
            const std::u16string before = rows[i];
            rows[i] = MakeRow(1, p.tag, fill ? u"Y"sv : View());
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, MakeRow(2, tag, moved));
            Change(Rule::StrictEventValue, before, rows[i] + u"\r\n" + rows[i + 1],
                   {u" "sv, before, u" -> "sv, rows[i], u" + "sv, rows[i + 1], u", "sv});
        }
    }
    if (nicks.empty()) return;
    // The nickname goes under the person's first name.
    std::size_t name = std::u16string::npos;
    for (std::size_t i = 1; i < rows.size() && name == std::u16string::npos; ++i)
        if (const Parsed p = Parse(rows[i]); p.level == 1 && p.tag == u"NAME"sv) name = i;
    if (name == std::u16string::npos) {
        for (std::u16string& n : nicks) {
            const Parsed p = Parse(n);
            if (p.level == 2) {
                const std::u16string nick(p.value), before = Relevel(n, -1);
                n = MakeRow(1, u"NOTE", nick);
                Change(Rule::StrictNick, before, n, {u" 1 NICK "sv, nick, u" -> 1 NOTE "sv, nick, u", "sv});
            } else {
                n = Relevel(n, -1);
            }
        }
        rows.insert(rows.end(), std::make_move_iterator(nicks.begin()), std::make_move_iterator(nicks.end()));
        return;
    }
    const std::size_t at = SubtreeEnd(rows, name);
    for (const auto& [slot, before] : nickRows)
        if (nicks[slot].starts_with(u"2 "))  // (a NICK row of level 1 as it stood)
            Change(Rule::StrictNick, before, nicks[slot],
                   {u" 1 NICK "sv, Parse(before).value, u" -> 2 NICK under NAME, "sv});
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(nicks.begin()),
                std::make_move_iterator(nicks.end()));
}

// Texts longer than the standard's 248 characters a row go on in CONC rows.
void StrictFile::SplitLongRows(Rows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].size() <= kMaxText) continue;
        const Parsed p = Parse(rows[i]);
        if (p.level < 0 || p.value.size() <= kMaxText) continue;
        if (!IsOneOf(p.tag, kContinued)) continue;
        const bool sibling = p.tag == u"CONT"sv || p.tag == u"CONC"sv;
        const int level = sibling ? p.level : p.level + 1;
        const std::u16string value(p.value), head(View(rows[i]).substr(0, rows[i].size() - p.value.size())),
            before = rows[i];
        View rest = value;
        Rows parts;
        while (rest.size() > kMaxText) {
            const std::size_t cut = CutPoint(rest);
            parts.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(cut);
        }
        parts.emplace_back(rest);
        rows[i] = head + parts[0];
        for (std::size_t k = 1; k < parts.size(); ++k)
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i + k), MakeRow(level, u"CONC", parts[k]));
        std::u16string after = rows[i];
        for (std::size_t k = 1; k < parts.size(); ++k) after.append(u"\r\n").append(rows[i + k]);
        const std::string n = std::to_string(parts.size());
        Change(Rule::StrictConc, before, after,
               {u" \""sv, Parse(rows[i]).tag, u"\" på "sv, std::u16string(n.begin(), n.end()), u" rader med CONC, "sv});
        i += parts.size() - 1;
    }
}

// --- Rows where the structure gives them no place ------------------------------

// The rows of a record that stand where their structure gives them no place,
// each kept: a record's id again on a row below it, text going on (CONC,
// CONT) below a row whose text never does.
void StrictFile::PlaceRows(Rows& rows) {
    OwnIds(rows);
    SexSources(rows);
    PersonRows(rows);
    Continuations(rows);
    // A submitter record must name the submitter: one without a NAME gets
    // the name a submitter record strict mode adds has.
    if (recordTag_ == u"SUBM"sv && Child(rows, 0, u"NAME") == std::u16string::npos) {
        const std::u16string name = u"1 NAME " + std::u16string(kSubmitterName);
        rows.insert(rows.begin() + 1, name);
        Change(Rule::StrictSubmitter, {}, name,
               {u" \""sv, name, u"\" tillagd i \""sv, rows[0], u"\" (namnet saknades), "sv});
    }
}

// A person's ALIA holds a pointer to another person's record; an alias
// written as a name is the person's name of another kind: a NAME, in 5.5.1
// with "TYPE Alias" (a type of the user's: the standard's "aka" is shorter
// than the 5 characters it gives a name type), in 5.5 (no name types) with
// "NOTE Alias". A person's
// attribute without the text the standard requires ("1 OCCU" with only a
// date and a place below it) is a fact of its kind: an EVEN whose TYPE is
// the tag, its rows with it. (7.0's writer has its own rule for an alias,
// and takes an attribute without text.)
void StrictFile::PersonRows(Rows& rows) {
    if (pass_.Gedcom7() || recordTag_ != u"INDI"sv) return;
    const bool v551 = Is551();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Parsed p = Parse<gedcom::kReadKey>(rows[i]);
        if (p.level != 1) continue;
        const std::u16string before = rows[i];
        if (p.key == TagKey(u"ALIA") && !p.value.empty() && !text::IsPointer(p.value)) {
            rows[i] = MakeRow(1, u"NAME", p.value);  // (p.value is read before rows[i] changes)
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, v551 ? u"2 TYPE Alias" : u"2 NOTE Alias");
        } else if (p.value.empty() && (FactsOf(p.key).person & kNeedsText) != 0 &&
                   Child(rows, i, u"TYPE") == std::u16string::npos) {
            std::u16string type = MakeRow(2, u"TYPE", p.tag);  // (p's views are into rows[i])
            rows[i] = u"1 EVEN";
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(type));
        } else {
            continue;
        }
        Change(p.key == TagKey(u"ALIA") ? Rule::StrictAlias : Rule::StrictAttribute, before,
               rows[i] + u"\r\n" + rows[i + 1],
               {u" \""sv, before, u"\" -> \""sv, rows[i], u"\" + \""sv, rows[i + 1], u"\", "sv});
        ++i;
    }
}

// A person's SEX takes no rows below it: a source citation there goes beside
// it, to the person, with a NOTE that says what it is a source of. (7.0's
// writer has this rule of its own.)
void StrictFile::SexSources(Rows& rows) {
    if (pass_.Gedcom7() || recordTag_ != u"INDI"sv) return;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (const Parsed p = Parse(rows[i]); p.level != 1 || p.tag != u"SEX"sv) continue;
        for (std::size_t at; (at = Child(rows, i, u"SOUR")) != std::u16string::npos;) {
            const std::size_t end = SubtreeEnd(rows, at);
            std::u16string before = rows[i];
            for (std::size_t k = at; k < end; ++k) before.append(u"\r\n").append(rows[k]);
            const Rows citation = CitationBeside(rows, i, at, end);
            const std::u16string source = rows[at];
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at), rows.begin() + static_cast<std::ptrdiff_t>(end));
            const std::size_t to = SubtreeEnd(rows, i);
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to), citation.begin(), citation.end());
            std::u16string after = rows[i];
            for (const std::u16string& r : citation) after.append(u"\r\n").append(r);
            Change(Rule::StrictSexSource, before, after,
                   {u" \""sv, rows[i], u"\" + \""sv, source, u"\" -> \""sv, citation[0], u"\" + \""sv, citation.back(),
                    u"\", "sv});
        }
    }
}

// "0 @N1@ NOTE" followed by "1 @N1@ CONT ...": the id belongs to the record
// alone; on the rows below it it says nothing more. (7.0's writer removes
// every id below a record by a rule of its own.)
void StrictFile::OwnIds(Rows& rows) {
    const std::u16string own(Parse(rows[0]).xref);
    if (own.empty() || pass_.Gedcom7()) return;
    std::size_t changed = 0;
    std::u16string first;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Parsed p = Parse(rows[i]);
        if (p.level <= 0 || p.xref != own) continue;
        const std::u16string before = rows[i];
        rows[i] = MakeRow(p.level, p.tag, p.value);
        // The first change gives the text (its count known at the end), the
        // others go to the change report alone.
        if (changed++ == 0) first = before;
        else pass_.ReportChange(Rule::StrictOwnId, before, rows[i]);
    }
    if (changed == 0) return;
    const std::string n = std::to_string(changed);
    const std::u16string count(n.begin(), n.end());
    Change(Rule::StrictOwnId, first, MakeRow(Parse(first).level, Parse(first).tag, Parse(first).value),
           {u" \""sv, own, u"\" borttaget fr\u00e5n "sv, count, changed == 1 ? u" rad"sv : u" rader"sv,
            u" under posten (bara posten har id:t), "sv});
}

// Text that goes on in CONC and CONT rows below a row whose structure takes
// none (a citation's PAGE, SEX, an address line): the CONC rows before the
// first CONT are joined to the row's text (they go on the same line), and the
// lines from the first CONT on go to a NOTE that begins with the row's tag
// and text, where the structure takes one (KeepWhole). 7.0 texts take lines:
// there only the CONC rows are joined.
void StrictFile::Continuations(Rows& rows) {
    const gedcom::Schema& schema = gedcom::Schema::Get();
    const gedcom::Version version = Is551() ? gedcom::Version::V551 : gedcom::Version::V55;
    const gedcom::TagId cont = schema.Find(u"CONT");
    std::vector<Node> nodes;  // the structure of the rows above, by level
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Parsed p = Parse(rows[i]);
        if (p.level < 0 || static_cast<std::size_t>(p.level) > nodes.size()) continue;
        nodes.resize(static_cast<std::size_t>(p.level));
        const Node parent = p.level == 0 ? Node::Root : nodes.back();
        // The row's structure as the checker reads it (Open: one it does
        // not check, below an unknown or misplaced row).
        Node node = Node::Open;
        const gedcom::TagId id = schema.Find(p.tag);
        if (p.tag.starts_with(u'_')) {
            node = Node::Free;
        } else if (parent == Node::Free || parent == Node::Skip || parent == Node::Open) {
            node = parent;
        } else if (id != gedcom::kNoTag) {
            if (const gedcom::Rule* r = schema.Lookup(version, parent, id)) node = r->child;
        }
        nodes.push_back(node);
        if (p.level == 0 || node == Node::Open || node == Node::Free || node == Node::Skip ||
            schema.Lookup(version, node, cont) != nullptr || text::IsPointer(p.value))
            continue;
        Continued(rows, i);
    }
}

// rows[i]'s CONC and CONT rows, where its structure takes none. Whether any
// changed.
bool StrictFile::Continued(Rows& rows, std::size_t i) {
    const Parsed p = Parse(rows[i]);
    const int level = p.level;
    const std::u16string tag(p.tag);
    std::u16string text(p.value), before = rows[i], linesBefore;
    Rows lines;  // the rows from the first CONT row on
    std::size_t joined = 0;
    for (std::size_t k = i + 1; k < rows.size();) {
        const Parsed c = Parse(rows[k]);
        if (c.level >= 0 && c.level <= level) break;
        const bool line = c.level == level + 1 && c.tag == u"CONT"sv;
        if (line && pass_.Gedcom7()) break;
        const std::size_t end = SubtreeEnd(rows, k);
        if (c.level != level + 1 || (!line && c.tag != u"CONC"sv)) {
            k = end;
            continue;
        }
        if (line || !lines.empty()) {
            for (std::size_t r = k; r < end; ++r) {
                (linesBefore.empty() ? linesBefore : linesBefore.append(u"\r\n")).append(rows[r]);
                lines.push_back(std::move(rows[r]));
            }
        } else {
            before.append(u"\r\n").append(rows[k]);
            text.append(c.value);
            ++joined;
        }
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(k), rows.begin() + static_cast<std::ptrdiff_t>(end));
    }
    if (joined == 0 && lines.empty()) return false;
    if (joined != 0) {
        rows[i] = MakeRow(level, tag, text);
        const std::string n = std::to_string(joined);
        Change(Rule::StrictConcJoined, before, rows[i],
               {u" "sv, std::u16string(n.begin(), n.end()),
                joined == 1 ? u" CONC-rad under \""sv : u" CONC-rader under \""sv, LevelText(level), u" "sv, tag,
                joined == 1 ? u"\" sammanfogad med texten, "sv : u"\" sammanfogade med texten, "sv});
    }
    if (lines.empty()) return true;
    std::u16string where;
    if (!KeepWhole(rows, i, text, where, true)) {
        // No structure above takes a NOTE: the lines stay where they were.
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, lines.begin(), lines.end());
        return joined != 0;
    }
    const Parsed note = Parse(rows[placedAt_]);
    // The lines go on the NOTE's text (a CONT row of a header's or a note
    // record's text: beside it).
    const int by = (note.tag == u"CONT"sv ? note.level : note.level + 1) - (level + 1);
    std::u16string after = rows[placedAt_];
    for (std::size_t k = 0; k < lines.size(); ++k) {
        lines[k] = Relevel(lines[k], by);
        after.append(u"\r\n").append(lines[k]);
    }
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(placedAt_) + 1, lines.begin(), lines.end());
    std::size_t count = 0;
    for (const std::u16string& r : lines) count += Parse(r).tag == u"CONT"sv ? 1 : 0;
    const std::string n = std::to_string(count);
    Change(
        Rule::StrictContNote, linesBefore, after,
        {u" "sv, std::u16string(n.begin(), n.end()), count == 1 ? u" CONT-rad under \""sv : u" CONT-rader under \""sv,
         LevelText(level), u" "sv, tag, u"\" -> "sv, where, u" med radens text, "sv});
    return true;
}

// --- Long values ---------------------------------------------------------------

namespace {

// Where a text that goes on a row's text belongs: after the row's last CONT
// or CONC row.
std::size_t TextEnd(const std::vector<std::u16string>& rows, std::size_t row) {
    const int level = Parse(rows[row]).level;
    std::size_t at = row + 1;
    for (std::size_t k = row + 1, end = SubtreeEnd(rows, row); k < end; ++k)
        if (const Parsed c = Parse(rows[k]); c.level == level + 1 && (c.tag == u"CONT"sv || c.tag == u"CONC"sv))
            at = k + 1;
    return at;
}

}  // namespace

// The whole text of rows[i] goes where the grammar takes it: a NOTE below the
// row, else a NOTE beside it, else a NOTE below the nearest row above that
// takes one, naming the rows that lead to it ("EVEN BIRT / DATE: ..."); the
// header and a note record take it as a CONT row of their text. where: the
// place, as the error list names it. False when no structure above takes it.
bool StrictFile::KeepWhole(Rows& rows, std::size_t i, View text, std::u16string& where, bool named) {
    const Tree tree(rows, Is551());
    const int level = Parse(rows[i]).level;
    const auto put = [&](std::size_t at, int lvl, View tag, const std::u16string& value) {
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), MakeRow(lvl, tag, value));
        placed_ = rows[at];
        placedAt_ = at;
        where = LevelText(lvl) + u" " + std::u16string(tag);
    };
    if (TakesNote(tree.kind[i])) {
        put(SubtreeEnd(rows, i), level + 1, u"NOTE", std::u16string(text));
        return true;
    }
    if (named && tree.parent[i] != std::u16string::npos && TakesNote(tree.kind[tree.parent[i]])) {
        // The text beside the row it comes from begins with the row's tag.
        const Parsed p = Parse(rows[i]);
        std::u16string value(p.tag);
        if (!text.empty()) value.append(u" ").append(text);
        put(SubtreeEnd(rows, i), level, u"NOTE", value);
        return true;
    }
    std::vector<std::size_t> between;  // the rows from the place down to rows[i], nearest first
    for (std::size_t child = i, up = tree.parent[i]; up != std::u16string::npos; child = up, up = tree.parent[up]) {
        const Kind k = tree.kind[up];
        if (TakesNote(k) || k == Kind::Head || k == Kind::NoteRec) {
            std::u16string value;
            for (auto r = between.rbegin(); r != between.rend(); ++r) {
                const Parsed b = Parse(rows[*r]);
                value.append(b.tag);
                if (!b.value.empty()) value.append(u" ").append(b.value);
                value.append(u" / ");
            }
            if (!between.empty()) value.append(Parse(rows[i]).tag).append(u": ");
            value.append(text);
            const int upLevel = Parse(rows[up]).level;
            const std::size_t note = k == Kind::Head ? Child(rows, up, u"NOTE") : std::u16string::npos;
            if (k == Kind::NoteRec) put(TextEnd(rows, up), upLevel + 1, u"CONT", value);
            else if (note != std::u16string::npos) put(TextEnd(rows, note), upLevel + 2, u"CONT", value);
            else put(SubtreeEnd(rows, child), upLevel + 1, u"NOTE", value);
            if (!between.empty() || note != std::u16string::npos)
                where.append(u" under ").append(Parse(rows[note != std::u16string::npos ? note : up]).tag);
            return true;
        }
        between.push_back(up);
    }
    return false;
}

// A long date's NOTE beside its DATE row, where the DATE's structure takes
// no NOTE: under a citation's DATA it becomes a TEXT row, elsewhere it goes
// to the nearest structure above that takes one.
void StrictFile::PlaceDateNotes(Rows& rows) {
    const View record = Parse(rows[0]).tag;
    // Below a person's or a family's level-1 row (an event, an attribute, an
    // ordinance, CHAN) a DATE may have its NOTE beside it.
    const bool eventsTakeNotes = record == u"INDI"sv || record == u"FAM"sv;
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
        const Parsed date = Parse(rows[i]);
        if (date.tag != u"DATE"sv || (date.level == 2 && eventsTakeNotes)) continue;
        const Parsed note = Parse(rows[i + 1]);
        if (note.level != date.level || note.tag != u"NOTE"sv) continue;
        if (SubtreeEnd(rows, i + 1) != i + 2) continue;  // a note with rows of its own
        const Tree tree(rows, Is551());
        const std::size_t up = tree.parent[i];
        if (up == std::u16string::npos) continue;
        const Kind k = tree.kind[up];
        if (TakesNote(k)) continue;
        if (k == Kind::Head && Child(rows, up, u"NOTE") == i + 1) {
            // The header takes one NOTE: this one, unless another comes after it.
            std::size_t notes = 0;
            for (std::size_t c = up + 1, end = SubtreeEnd(rows, up); c < end; ++c)
                if (const Parsed r = Parse(rows[c]); r.level == date.level && r.tag == u"NOTE"sv) ++notes;
            if (notes == 1) continue;
        }
        const std::u16string before = rows[i + 1], text(note.value);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        std::u16string where;
        if (k == Kind::CitData) {
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, MakeRow(date.level, u"TEXT", text));
            placed_ = rows[i + 1];
            where = LevelText(date.level) + u" TEXT";
        } else if (!KeepWhole(rows, i, text, where)) {
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, before);  // no place takes it: it stays
            continue;
        }
        Change(Rule::StrictDateNote, before, placed_,
               {u" \""sv, LevelText(date.level), u" NOTE\" bredvid DATE -> "sv, where, u", "sv});
    }
}

// A value longer than the standard allows its tag where it stands keeps what
// fits, and its whole text goes to a NOTE (KeepWhole).
void StrictFile::FitLongValues(Rows& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Parsed p = Parse(rows[i]);
        if (p.level <= 0 || p.value.size() <= 1) continue;
        View value = p.value;
        while (!value.empty() && value.back() == u' ') value.remove_suffix(1);
        const std::size_t smallest = FactsOf(TagKey(p.tag)).smallest;
        if (smallest == 0 || value.size() <= smallest || IsCodeTag(p.tag)) continue;
        const std::size_t limit = LimitAt(rows, i);
        if (limit == 0 || value.size() <= limit) continue;
        const std::u16string before = rows[i], whole(value);
        rows[i] = MakeRow(p.level, p.tag,
                          p.tag == u"NAME"sv ? FittedName(whole, limit) : std::u16string(Fitted(whole, limit)));
        std::u16string where;
        if (!KeepWhole(rows, i, whole, where)) {
            rows[i] = before;  // no place takes the whole text: the row stays as it is
            continue;
        }
        Change(Rule::StrictLongValue, before, rows[i] + u"\r\n" + placed_,
               {u" "sv, before, u" -> "sv, rows[i], u" + "sv, where, u", "sv});
    }
}

// --- Date rows -----------------------------------------------------------------

StrictDate StrictDateRow(View row, const DateTest& dates, bool v551, std::u16string& out, std::u16string& text) {
    const Parsed p = Parse(row);
    const StrictDate d = StrictDateValue(p.value, dates, v551);
    text.clear();
    switch (d.action) {
        case StrictDate::Action::Keep: break;
        case StrictDate::Action::Drop:
            if (p.value.empty()) text.append(u" \"").append(row).append(u"\" utan v\u00e4rde borttagen, ");
            break;
        case StrictDate::Action::Rewrite: {
            const std::string level = std::to_string(p.level < 0 ? 1 : p.level);
            out.assign(level.begin(), level.end());
            out.append(u" DATE ").append(d.value);
            text.append(row).append(u"-> ").append(out);
            if (d.note) {
                text.append(u" + ").append(level.begin(), level.end()).append(u" NOTE");
                out.append(u"\r\n").append(level.begin(), level.end()).append(u" NOTE ").append(DateNoteText(p.value));
            }
            text.append(u", ");
            break;
        }
    }
    return d;
}

}  // namespace kvistra
