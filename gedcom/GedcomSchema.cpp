#include "GedcomSchema.h"

#include "CodeTags.h"
#include "TagKey.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <initializer_list>
#include <iterator>

namespace kvistra::gedcom {

namespace {

using View = std::u16string_view;

struct TagDef {
    View text;
    std::uint8_t versions;
};

// Every tag of the standard's lineage-linked form; the tags that came with
// 5.5.1 carry only its mask.
constexpr TagDef kTags[] = {
    {u"ABBR", kVAll}, {u"ADDR", kVAll}, {u"ADOP", kVAll}, {u"ADR1", kVAll},  {u"ADR2", kVAll}, {u"ADR3", kV551},
    {u"AFN", kVAll},  {u"AGE", kVAll},  {u"AGNC", kVAll}, {u"ALIA", kVAll},  {u"ANCE", kVAll}, {u"ANCI", kVAll},
    {u"ANUL", kVAll}, {u"ASSO", kVAll}, {u"AUTH", kVAll}, {u"BAPL", kVAll},  {u"BAPM", kVAll}, {u"BARM", kVAll},
    {u"BASM", kVAll}, {u"BIRT", kVAll}, {u"BLES", kVAll}, {u"BLOB", kVAll},  {u"BURI", kVAll}, {u"CALN", kVAll},
    {u"CAST", kVAll}, {u"CAUS", kVAll}, {u"CENS", kVAll}, {u"CHAN", kVAll},  {u"CHAR", kVAll}, {u"CHIL", kVAll},
    {u"CHR", kVAll},  {u"CHRA", kVAll}, {u"CITY", kVAll}, {u"CONC", kVAll},  {u"CONF", kVAll}, {u"CONL", kVAll},
    {u"CONT", kVAll}, {u"COPR", kVAll}, {u"CORP", kVAll}, {u"CREM", kVAll},  {u"CTRY", kVAll}, {u"DATA", kVAll},
    {u"DATE", kVAll}, {u"DEAT", kVAll}, {u"DESC", kVAll}, {u"DESI", kVAll},  {u"DEST", kVAll}, {u"DIV", kVAll},
    {u"DIVF", kVAll}, {u"DSCR", kVAll}, {u"EDUC", kVAll}, {u"EMAIL", kV551}, {u"EMIG", kVAll}, {u"ENDL", kVAll},
    {u"ENGA", kVAll}, {u"EVEN", kVAll}, {u"FACT", kV551}, {u"FAM", kVAll},   {u"FAMC", kVAll}, {u"FAMF", kVAll},
    {u"FAMS", kVAll}, {u"FAX", kV551},  {u"FCOM", kVAll}, {u"FILE", kVAll},  {u"FONE", kV551}, {u"FORM", kVAll},
    {u"GEDC", kVAll}, {u"GIVN", kVAll}, {u"GRAD", kVAll}, {u"HEAD", kVAll},  {u"HUSB", kVAll}, {u"IDNO", kVAll},
    {u"IMMI", kVAll}, {u"INDI", kVAll}, {u"LANG", kVAll}, {u"LATI", kV551},  {u"LEGA", kVAll}, {u"LONG", kV551},
    {u"MAP", kV551},  {u"MARB", kVAll}, {u"MARC", kVAll}, {u"MARL", kVAll},  {u"MARR", kVAll}, {u"MARS", kVAll},
    {u"MEDI", kVAll}, {u"NAME", kVAll}, {u"NATI", kVAll}, {u"NATU", kVAll},  {u"NCHI", kVAll}, {u"NICK", kVAll},
    {u"NMR", kVAll},  {u"NOTE", kVAll}, {u"NPFX", kVAll}, {u"NSFX", kVAll},  {u"OBJE", kVAll}, {u"OCCU", kVAll},
    {u"ORDI", kVAll}, {u"ORDN", kVAll}, {u"PAGE", kVAll}, {u"PEDI", kVAll},  {u"PHON", kVAll}, {u"PLAC", kVAll},
    {u"POST", kVAll}, {u"PROB", kVAll}, {u"PROP", kVAll}, {u"PUBL", kVAll},  {u"QUAY", kVAll}, {u"REFN", kVAll},
    {u"RELA", kVAll}, {u"RELI", kVAll}, {u"REPO", kVAll}, {u"RESI", kVAll},  {u"RESN", kVAll}, {u"RETI", kVAll},
    {u"RFN", kVAll},  {u"RIN", kVAll},  {u"ROLE", kVAll}, {u"ROMN", kV551},  {u"SEX", kVAll},  {u"SLGC", kVAll},
    {u"SLGS", kVAll}, {u"SOUR", kVAll}, {u"SPFX", kVAll}, {u"SSN", kVAll},   {u"STAE", kVAll}, {u"STAT", kVAll},
    {u"SUBM", kVAll}, {u"SUBN", kVAll}, {u"SURN", kVAll}, {u"TEMP", kVAll},  {u"TEXT", kVAll}, {u"TIME", kVAll},
    {u"TITL", kVAll}, {u"TRLR", kVAll}, {u"TYPE", kVAll}, {u"VERS", kVAll},  {u"WIFE", kVAll}, {u"WILL", kVAll},
    {u"WWW", kV551},
};

// Individual events: BIRT, CHR and DEAT take "Y" in both versions; the others
// take "Y" in 5.5 only (5.5.1 gives them no value).
constexpr View kIndiEventsY[] = {u"BIRT", u"CHR", u"DEAT"};
constexpr View kIndiEvents55Y[] = {u"BURI", u"CREM", u"BAPM", u"BARM", u"BASM", u"BLES", u"CHRA", u"CONF", u"FCOM",
                                   u"ORDN", u"NATU", u"EMIG", u"IMMI", u"CENS", u"PROB", u"WILL", u"GRAD", u"RETI"};
// Family events: MARR takes "Y" in both versions, the others in 5.5 only.
constexpr View kFamEvents55Y[] = {u"ANUL", u"CENS", u"DIV", u"DIVF", u"ENGA", u"MARB", u"MARC", u"MARL", u"MARS"};
// Individual attributes, each with a value.
constexpr View kAttributes[] = {u"CAST", u"DSCR", u"EDUC", u"IDNO", u"NATI", u"NCHI",
                                u"NMR",  u"OCCU", u"PROP", u"RELI", u"SSN",  u"TITL"};
constexpr View kLdsIndi[] = {u"BAPL", u"CONL", u"ENDL", u"SLGC"};
constexpr View kNameParts[] = {u"NPFX", u"GIVN", u"NICK", u"SPFX", u"SURN", u"NSFX"};

constexpr std::uint8_t kR = kRequired | kOnce;
constexpr std::uint8_t k1 = kOnce;

}  // namespace

const Schema& Schema::Get() {
    static const Schema schema;
    return schema;
}

// Where a key's search in byKey_ starts: the top bits of its product with
// an odd constant.
std::size_t Schema::Home(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (byKey_.size() - 1);
}

TagId Schema::Find(View tag) const { return FindKey(TagKey(tag)); }

// Every row's tag is looked up: a few steps of an open-addressing table.
TagId Schema::FindKey(std::uint64_t key) const {
    if (key == 0) return kNoTag;
    for (std::size_t i = Home(key);; i = (i + 1) & (byKey_.size() - 1)) {
        if (byKey_[i].first == key) return byKey_[i].second;
        if (byKey_[i].first == 0) return kNoTag;
    }
}

Schema::Schema() {
    for (const TagDef& t : kTags) tags_.push_back({t.text, TagKey(t.text), t.versions});
    // At most a quarter full.
    byKey_.assign(std::bit_ceil(4 * tags_.size()), {0, kNoTag});
    for (std::size_t id = 0; id < tags_.size(); ++id) {
        std::size_t i = Home(tags_[id].key);
        while (byKey_[i].first != 0) i = (i + 1) & (byKey_.size() - 1);
        byKey_[i] = {tags_[id].key, static_cast<TagId>(id)};
    }
    head = Find(u"HEAD"), trlr = Find(u"TRLR"), gedc = Find(u"GEDC"), vers = Find(u"VERS");
    chr = Find(u"CHAR"), subm = Find(u"SUBM"), indi = Find(u"INDI"), fam = Find(u"FAM");
    note = Find(u"NOTE"), obje = Find(u"OBJE"), sour = Find(u"SOUR"), repo = Find(u"REPO");
    subn = Find(u"SUBN");

    Build();
    SetSizes();

    const std::size_t cells = static_cast<std::size_t>(kNodeCount) * tags_.size();
    for (int v = 0; v < 2; ++v) lookup_[v].assign(cells, -1);
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        const Rule& r = rules_[i];
        for (int v = 0; v < 2; ++v) {
            if (!(r.versions & (1 << v))) continue;
            int& cell = lookup_[v][static_cast<std::size_t>(r.parent) * tags_.size() + r.tag];
            assert(cell < 0 && "one rule per tag, structure and version");
            cell = static_cast<int>(i);
            if (r.flags & kRequired) required_[v][static_cast<std::size_t>(r.parent)].push_back(&r);
        }
    }
}

void Schema::AddRule(Node parent, View tag, Node child, Value value, View target, std::uint8_t versions,
                     std::uint8_t flags) {
    TagId id = Find(tag);
    assert(id != kNoTag);
    int& count = ruleCount_[static_cast<std::size_t>(parent)];
    assert(count < kMaxRulesPerNode);
    rules_.push_back({id, parent, child, value, target.empty() ? kNoTag : Find(target), versions, flags,
                      static_cast<std::uint8_t>(count++)});
}

void Schema::Build() {
    rules_.reserve(600);  // the rules are pointed to by required_; no reallocation after this
    using N = Node;
    using V = Value;
    auto add = [this](N parent, View tag, N child, V value, std::uint8_t flags = 0, std::uint8_t versions = kVAll,
                      View target = {}) { AddRule(parent, tag, child, value, target, versions, flags); };
    auto ptr = [this](N parent, View tag, View target, std::uint8_t flags = 0, std::uint8_t versions = kVAll,
                      N child = N::Leaf) { AddRule(parent, tag, child, V::Ptr, target, versions, flags); };
    auto addNote = [&](N parent) { add(parent, u"NOTE", N::NoteStruct, V::TextOrPtr, 0, kVAll, u"NOTE"); };
    auto addSour = [&](N parent) { add(parent, u"SOUR", N::SourCit, V::TextOrPtr, 0, kVAll, u"SOUR"); };
    auto addObje = [&](N parent) {
        add(parent, u"OBJE", N::ObjeLink55, V::NullOrPtr, 0, kV55, u"OBJE");
        add(parent, u"OBJE", N::ObjeLink551, V::NullOrPtr, 0, kV551, u"OBJE");
    };
    auto chan = [&](N parent) { add(parent, u"CHAN", N::Chan, V::None, k1); };
    auto refnRin = [&](N parent) {
        add(parent, u"REFN", N::Refn, V::Text);
        add(parent, u"RIN", N::Leaf, V::Text, k1);
    };
    auto contact = [&](N parent) {  // the address structure's rows
        add(parent, u"ADDR", N::Addr, V::Any, k1);
        add(parent, u"PHON", N::Leaf, V::Text);
        add(parent, u"EMAIL", N::Leaf, V::Text, 0, kV551);
        add(parent, u"FAX", N::Leaf, V::Text, 0, kV551);
        add(parent, u"WWW", N::Leaf, V::Text, 0, kV551);
    };
    auto contConc = [&](N parent, std::uint8_t versions = kVAll) {
        add(parent, u"CONT", N::Leaf, V::Any, 0, versions);
        add(parent, u"CONC", N::Leaf, V::Any, 0, versions);
    };
    auto eventDetail = [&](N parent) {
        add(parent, u"TYPE", N::Leaf, V::Text, k1);
        add(parent, u"DATE", N::Leaf, V::Date, k1);
        add(parent, u"PLAC", N::Plac, V::Text, k1);
        contact(parent);
        add(parent, u"AGNC", N::Leaf, V::Text, k1);
        add(parent, u"CAUS", N::Leaf, V::Text, k1);
        add(parent, u"RELI", N::Leaf, V::Text, k1, kV551);
        add(parent, u"RESN", N::Leaf, V::Text, k1, kV551);
        addNote(parent);
        addSour(parent);
        addObje(parent);
    };

    // Level 0: the records.
    add(N::Root, u"HEAD", N::Head, V::None, kR);
    add(N::Root, u"TRLR", N::Leaf, V::None, kR);
    add(N::Root, u"INDI", N::Indi, V::None, kXref);
    add(N::Root, u"FAM", N::Fam, V::None, kXref);
    add(N::Root, u"NOTE", N::NoteRec, V::Any, kXref);
    add(N::Root, u"OBJE", N::ObjeRec55, V::None, kXref, kV55);
    add(N::Root, u"OBJE", N::ObjeRec551, V::None, kXref, kV551);
    add(N::Root, u"SOUR", N::SourRec, V::None, kXref);
    add(N::Root, u"REPO", N::RepoRec, V::None, kXref);
    add(N::Root, u"SUBM", N::SubmRec, V::None, kXref);
    add(N::Root, u"SUBN", N::SubnRec, V::None, kXref);

    // The header.
    add(N::Head, u"SOUR", N::HeadSour, V::Text, kR);
    add(N::Head, u"DEST", N::Leaf, V::Text, k1);
    add(N::Head, u"DATE", N::HeadDate, V::Date, k1);
    ptr(N::Head, u"SUBM", u"SUBM", kR);
    ptr(N::Head, u"SUBN", u"SUBN", k1);
    add(N::Head, u"FILE", N::Leaf, V::Text, k1);
    add(N::Head, u"COPR", N::Leaf, V::Text, k1, kV55);
    add(N::Head, u"COPR", N::TextCont, V::Text, k1, kV551);
    add(N::Head, u"GEDC", N::Gedc, V::None, kR);
    add(N::Head, u"CHAR", N::Char, V::Char, kR);
    add(N::Head, u"LANG", N::Leaf, V::Text, k1);
    add(N::Head, u"PLAC", N::HeadPlac, V::None, k1);
    add(N::Head, u"NOTE", N::TextCont, V::Any, k1);
    add(N::HeadSour, u"VERS", N::Leaf, V::Text, k1);
    add(N::HeadSour, u"NAME", N::Leaf, V::Text, k1);
    add(N::HeadSour, u"CORP", N::Corp, V::Text, k1);
    add(N::HeadSour, u"DATA", N::HeadSourData, V::Text, k1);
    contact(N::Corp);
    add(N::HeadSourData, u"DATE", N::Leaf, V::Date, k1);
    add(N::HeadSourData, u"COPR", N::Leaf, V::Text, k1, kV55);
    add(N::HeadSourData, u"COPR", N::TextCont, V::Text, k1, kV551);
    add(N::HeadDate, u"TIME", N::Leaf, V::Text, k1);
    add(N::Gedc, u"VERS", N::Leaf, V::Vers, kR);
    add(N::Gedc, u"FORM", N::Leaf, V::GedcForm, kR);
    add(N::Char, u"VERS", N::Leaf, V::Text, k1);
    add(N::HeadPlac, u"FORM", N::Leaf, V::Text, kR);

    // Shared small structures.
    contConc(N::TextCont);
    add(N::Addr, u"CONT", N::Leaf, V::Any);
    for (View t : {u"ADR1", u"ADR2", u"CITY", u"STAE", u"POST", u"CTRY"}) add(N::Addr, t, N::Leaf, V::Text, k1);
    add(N::Addr, u"ADR3", N::Leaf, V::Text, k1, kV551);
    add(N::Blob, u"CONT", N::Leaf, V::Any, kRequired);
    contConc(N::NoteStruct);
    add(N::NoteStruct, u"SOUR", N::SourCit, V::TextOrPtr, 0, kV55, u"SOUR");
    add(N::Chan, u"DATE", N::ChanDate, V::Date, kR);
    addNote(N::Chan);
    add(N::ChanDate, u"TIME", N::Leaf, V::Text, k1);
    add(N::Refn, u"TYPE", N::Leaf, V::Text, k1);
    add(N::Plac, u"FORM", N::Leaf, V::Text, k1);
    addSour(N::Plac);
    addNote(N::Plac);
    add(N::Plac, u"FONE", N::NameVar, V::Text, 0, kV551);
    add(N::Plac, u"ROMN", N::NameVar, V::Text, 0, kV551);
    add(N::Plac, u"MAP", N::Map, V::None, k1, kV551);
    add(N::Map, u"LATI", N::Leaf, V::Text, kR);
    add(N::Map, u"LONG", N::Leaf, V::Text, kR);

    // Source citations.
    add(N::SourCit, u"PAGE", N::Leaf, V::Text, k1);
    add(N::SourCit, u"EVEN", N::SourCitEven, V::Text, k1);
    add(N::SourCit, u"DATA", N::SourCitData, V::None, k1);
    add(N::SourCit, u"QUAY", N::Leaf, V::Text, k1);
    add(N::SourCit, u"TEXT", N::TextCont, V::Any);
    contConc(N::SourCit);
    addObje(N::SourCit);
    addNote(N::SourCit);
    add(N::SourCitEven, u"ROLE", N::Leaf, V::Text, k1);
    add(N::SourCitData, u"DATE", N::Leaf, V::Date, k1);
    add(N::SourCitData, u"TEXT", N::TextCont, V::Any);

    // Multimedia links: in 5.5 FORM, TITL, FILE and NOTE side by side under
    // OBJE; in 5.5.1 FILE under OBJE with FORM (and its MEDI) under FILE.
    add(N::ObjeLink55, u"FORM", N::Leaf, V::MediaForm, kR);
    add(N::ObjeLink55, u"TITL", N::Leaf, V::Text, k1);
    add(N::ObjeLink55, u"FILE", N::Leaf, V::Text, kR);
    addNote(N::ObjeLink55);
    add(N::ObjeLink551, u"FILE", N::File551, V::Text, kRequired);
    add(N::ObjeLink551, u"TITL", N::Leaf, V::Text, k1);
    add(N::ObjeLink551, u"NOTE", N::NoteStruct, V::TextOrPtr, kOldShape, kV551, u"NOTE");
    add(N::File551, u"FORM", N::Form551, V::MediaForm, kR);
    add(N::Form551, u"MEDI", N::Leaf, V::Text, k1);
    add(N::Form551, u"TYPE", N::Leaf, V::Text, k1);
    add(N::ObjeRec55, u"FORM", N::Leaf, V::MediaForm, kR);
    add(N::ObjeRec55, u"TITL", N::Leaf, V::Text, k1);
    add(N::ObjeRec55, u"BLOB", N::Blob, V::None, kR);
    ptr(N::ObjeRec55, u"OBJE", u"OBJE", k1);
    addNote(N::ObjeRec55);
    refnRin(N::ObjeRec55);
    chan(N::ObjeRec55);
    add(N::ObjeRec551, u"FILE", N::FileRec551, V::Text, kRequired);
    refnRin(N::ObjeRec551);
    addNote(N::ObjeRec551);
    addSour(N::ObjeRec551);
    chan(N::ObjeRec551);
    add(N::FileRec551, u"FORM", N::Form551, V::MediaForm, kR);
    add(N::FileRec551, u"TITL", N::Leaf, V::Text, k1);

    // Individuals.
    add(N::Indi, u"RESN", N::Leaf, V::Text, k1);
    add(N::Indi, u"NAME", N::Name, V::Text);
    add(N::Indi, u"SEX", N::Leaf, V::Text, k1);
    for (View t : kIndiEventsY) add(N::Indi, t, N::IndiEvent, V::YNull);
    for (View t : kIndiEvents55Y) {
        add(N::Indi, t, N::IndiEvent, V::YNull, 0, kV55);
        add(N::Indi, t, N::IndiEvent, V::None, 0, kV551);
    }
    add(N::Indi, u"ADOP", N::AdopEvent, V::YNull, 0, kV55);
    add(N::Indi, u"ADOP", N::AdopEvent, V::None, 0, kV551);
    add(N::Indi, u"EVEN", N::IndiEvent, V::None);
    for (View t : kAttributes) add(N::Indi, t, N::Attr, V::Text);
    add(N::Indi, u"RESI", N::Attr, V::Any);
    add(N::Indi, u"FACT", N::Attr, V::Text, 0, kV551);
    for (View t : kLdsIndi) add(N::Indi, t, N::Lds, V::Any);
    ptr(N::Indi, u"FAMC", u"FAM", 0, kVAll, N::IndiFamc);
    ptr(N::Indi, u"FAMS", u"FAM", 0, kVAll, N::IndiFams);
    ptr(N::Indi, u"SUBM", u"SUBM");
    ptr(N::Indi, u"ASSO", u"INDI", 0, kVAll, N::Asso);
    ptr(N::Indi, u"ALIA", u"INDI");
    ptr(N::Indi, u"ANCI", u"SUBM");
    ptr(N::Indi, u"DESI", u"SUBM");
    add(N::Indi, u"RFN", N::Leaf, V::Text, k1);
    add(N::Indi, u"AFN", N::Leaf, V::Text, k1);
    refnRin(N::Indi);
    chan(N::Indi);
    addNote(N::Indi);
    addSour(N::Indi);
    addObje(N::Indi);

    for (N n : {N::IndiEvent, N::AdopEvent, N::FamEvent, N::Attr}) eventDetail(n);
    add(N::IndiEvent, u"AGE", N::Leaf, V::Text, k1);
    add(N::Attr, u"AGE", N::Leaf, V::Text, k1);
    add(N::AdopEvent, u"AGE", N::Leaf, V::Text, k1);
    ptr(N::IndiEvent, u"FAMC", u"FAM", k1);
    ptr(N::AdopEvent, u"FAMC", u"FAM", k1, kVAll, N::AdopFamc);
    add(N::AdopFamc, u"ADOP", N::Leaf, V::Text, k1);
    add(N::FamEvent, u"AGE", N::Leaf, V::Text, k1, kV55);
    add(N::FamEvent, u"HUSB", N::Spouse, V::None, k1);
    add(N::FamEvent, u"WIFE", N::Spouse, V::None, k1);
    add(N::Spouse, u"AGE", N::Leaf, V::Text, kR);

    for (View t : kNameParts) add(N::Name, t, N::Leaf, V::Text, k1);
    addSour(N::Name);
    addNote(N::Name);
    add(N::Name, u"TYPE", N::Leaf, V::Text, k1, kV551);
    add(N::Name, u"FONE", N::NameVar, V::Text, 0, kV551);
    add(N::Name, u"ROMN", N::NameVar, V::Text, 0, kV551);
    add(N::NameVar, u"TYPE", N::Leaf, V::Text, kR);
    for (View t : kNameParts) add(N::NameVar, t, N::Leaf, V::Text, k1);
    addSour(N::NameVar);
    addNote(N::NameVar);

    add(N::IndiFamc, u"PEDI", N::Leaf, V::Text, k1);
    add(N::IndiFamc, u"STAT", N::Leaf, V::Text, k1, kV551);
    addNote(N::IndiFamc);
    addNote(N::IndiFams);
    add(N::Asso, u"TYPE", N::Leaf, V::Text, kR, kV55);
    add(N::Asso, u"RELA", N::Leaf, V::Text, kR);
    addSour(N::Asso);
    addNote(N::Asso);

    add(N::Lds, u"DATE", N::Leaf, V::Date, k1);
    add(N::Lds, u"TEMP", N::Leaf, V::Text, k1);
    add(N::Lds, u"PLAC", N::Leaf, V::Text, k1);
    add(N::Lds, u"STAT", N::LdsStat, V::Text, k1);
    ptr(N::Lds, u"FAMC", u"FAM", k1);
    addNote(N::Lds);
    addSour(N::Lds);
    add(N::LdsStat, u"DATE", N::Leaf, V::Date, kR, kV551);

    // Families.
    add(N::Fam, u"RESN", N::Leaf, V::Text, k1, kV551);
    add(N::Fam, u"MARR", N::FamEvent, V::YNull);
    for (View t : kFamEvents55Y) {
        add(N::Fam, t, N::FamEvent, V::YNull, 0, kV55);
        add(N::Fam, t, N::FamEvent, V::None, 0, kV551);
    }
    add(N::Fam, u"EVEN", N::FamEvent, V::None, 0, kV55);
    add(N::Fam, u"EVEN", N::FamEvent, V::Any, 0, kV551);
    add(N::Fam, u"RESI", N::FamEvent, V::Any, 0, kV551);
    ptr(N::Fam, u"HUSB", u"INDI", k1);
    ptr(N::Fam, u"WIFE", u"INDI", k1);
    ptr(N::Fam, u"CHIL", u"INDI");
    add(N::Fam, u"NCHI", N::Leaf, V::Text, k1);
    ptr(N::Fam, u"SUBM", u"SUBM");
    add(N::Fam, u"SLGS", N::Lds, V::Any);
    refnRin(N::Fam);
    chan(N::Fam);
    addNote(N::Fam);
    addSour(N::Fam);
    addObje(N::Fam);

    // Notes, sources, repositories, submitters, submissions.
    contConc(N::NoteRec);
    addSour(N::NoteRec);
    refnRin(N::NoteRec);
    chan(N::NoteRec);

    add(N::SourRec, u"DATA", N::SourRecData, V::None, k1);
    for (View t : {u"AUTH", u"TITL", u"PUBL"}) add(N::SourRec, t, N::TextCont, V::Any, k1);
    add(N::SourRec, u"ABBR", N::Leaf, V::Text, k1);
    add(N::SourRec, u"TEXT", N::TextCont, V::Any, k1);
    add(N::SourRec, u"REPO", N::RepoCit, V::Ptr, 0, kV55, u"REPO");
    add(N::SourRec, u"REPO", N::RepoCit, V::NullOrPtr, 0, kV551, u"REPO");
    addObje(N::SourRec);
    addNote(N::SourRec);
    refnRin(N::SourRec);
    chan(N::SourRec);
    add(N::SourRecData, u"EVEN", N::SourRecDataEven, V::Text);
    add(N::SourRecData, u"AGNC", N::Leaf, V::Text, k1);
    addNote(N::SourRecData);
    add(N::SourRecDataEven, u"DATE", N::Leaf, V::Date, k1);
    add(N::SourRecDataEven, u"PLAC", N::Leaf, V::Text, k1);
    addNote(N::RepoCit);
    add(N::RepoCit, u"CALN", N::Caln, V::Any);
    add(N::Caln, u"MEDI", N::Leaf, V::Text, k1);

    add(N::RepoRec, u"NAME", N::Leaf, V::Text, k1);
    contact(N::RepoRec);
    addNote(N::RepoRec);
    refnRin(N::RepoRec);
    chan(N::RepoRec);

    add(N::SubmRec, u"NAME", N::Leaf, V::Text, kR);
    contact(N::SubmRec);
    addObje(N::SubmRec);
    add(N::SubmRec, u"LANG", N::Leaf, V::Text);
    add(N::SubmRec, u"RFN", N::Leaf, V::Text, k1);
    add(N::SubmRec, u"RIN", N::Leaf, V::Text, k1);
    add(N::SubmRec, u"NOTE", N::NoteStruct, V::TextOrPtr, 0, kV551, u"NOTE");
    chan(N::SubmRec);

    ptr(N::SubnRec, u"SUBM", u"SUBM", k1);
    for (View t : {u"FAMF", u"TEMP", u"ANCE", u"DESC", u"ORDI", u"RIN"}) add(N::SubnRec, t, N::Leaf, V::Text, k1);
    add(N::SubnRec, u"NOTE", N::NoteStruct, V::TextOrPtr, 0, kV551, u"NOTE");
    chan(N::SubnRec);
}

// The value lengths of the standard ({Size=min:max}). A size given for a tag
// alone holds wherever the tag stands; one given with a structure holds there
// and wins over the tag's own. A file path and a code (IsCodeTag) that are
// too long are warned of: neither can be shortened without becoming another.
namespace {
struct SizeDef {
    View tag;
    Node parent;  // Node::Count: any structure
    std::uint8_t min, max;
    bool warning = false;
};
constexpr Node kAny = Node::Count;
constexpr SizeDef kSizes[] = {
    {u"ABBR", kAny, 1, 60},
    {u"ADDR", kAny, 1, 60},
    {u"ADR1", kAny, 1, 60},
    {u"ADR2", kAny, 1, 60},
    {u"ADR3", kAny, 1, 60},
    {u"AFN", kAny, 1, 12},
    {u"AGE", kAny, 1, 12},
    {u"AGNC", kAny, 1, 120},
    {u"ANCE", kAny, 1, 4},
    {u"AUTH", kAny, 1, 248},
    {u"CALN", kAny, 1, 120},
    {u"CAST", kAny, 1, 90},
    {u"CAUS", kAny, 1, 90},
    {u"CITY", kAny, 1, 60},
    {u"CONC", kAny, 1, 248},
    {u"CONT", kAny, 1, 248},
    {u"COPR", kAny, 1, 90},
    {u"CTRY", kAny, 1, 60},
    {u"DATE", kAny, 1, 35},
    {u"DESC", kAny, 1, 4},
    {u"DEST", kAny, 1, 20},
    {u"DSCR", kAny, 1, 248},
    {u"EDUC", kAny, 1, 248},
    {u"EMAIL", kAny, 5, 120},
    {u"EVEN", kAny, 1, 90},
    {u"EVEN", Node::SourCit, 1, 15},
    {u"FACT", kAny, 1, 90},
    {u"FAMF", kAny, 1, 120},
    {u"FAX", kAny, 5, 60},
    {u"FILE", kAny, 1, 30, true},
    {u"FILE", Node::Head, 1, 90},
    {u"FONE", kAny, 1, 120},
    {u"FORM", kAny, 1, 120},
    {u"FORM", Node::Gedc, 14, 20},
    {u"IDNO", kAny, 1, 30},
    {u"LANG", kAny, 1, 15},
    {u"LANG", Node::SubmRec, 1, 90},
    {u"LATI", kAny, 5, 8},
    {u"LONG", kAny, 5, 8},
    {u"MEDI", kAny, 1, 15},
    {u"NAME", kAny, 1, 120},
    {u"NAME", Node::HeadSour, 1, 90},
    {u"NAME", Node::RepoRec, 1, 90},
    {u"NAME", Node::SubmRec, 1, 60},
    {u"NATI", kAny, 1, 120},
    {u"NCHI", kAny, 1, 3},
    {u"NICK", kAny, 1, 30},
    {u"NMR", kAny, 1, 3},
    {u"NOTE", kAny, 1, 248},
    {u"NPFX", kAny, 1, 30},
    {u"NSFX", kAny, 1, 30},
    {u"OCCU", kAny, 1, 90},
    {u"ORDI", kAny, 2, 3},
    {u"PAGE", kAny, 1, 248},
    {u"PEDI", kAny, 5, 7},
    {u"PHON", kAny, 1, 25},
    {u"PLAC", kAny, 1, 120},
    {u"POST", kAny, 1, 10},
    {u"PROP", kAny, 1, 248},
    {u"PUBL", kAny, 1, 248},
    {u"QUAY", kAny, 1, 1},
    {u"REFN", kAny, 1, 20},
    {u"RELA", kAny, 1, 25},
    {u"RELI", kAny, 1, 90},
    {u"RESN", kAny, 6, 7},
    {u"RFN", kAny, 1, 90},
    {u"RIN", kAny, 1, 12},
    {u"ROLE", kAny, 1, 15},
    {u"ROMN", kAny, 1, 120},
    {u"SEX", kAny, 1, 7},
    {u"SOUR", kAny, 1, 248},
    {u"SOUR", Node::Head, 1, 20},
    {u"SPFX", kAny, 1, 30},
    {u"SSN", kAny, 9, 11},
    {u"STAE", kAny, 1, 60},
    {u"STAT", kAny, 1, 10},
    {u"STAT", Node::IndiFamc, 5, 15},
    {u"SURN", kAny, 1, 120},
    {u"TEMP", kAny, 4, 5},
    {u"TEXT", kAny, 1, 248},
    {u"TIME", kAny, 1, 12},
    {u"TITL", kAny, 1, 248},
    {u"TITL", Node::Indi, 1, 120},
    {u"TYPE", kAny, 1, 90},
    {u"TYPE", Node::Name, 5, 30},
    {u"TYPE", Node::NameVar, 5, 30},
    {u"TYPE", Node::Refn, 1, 40},
    {u"TYPE", Node::Form551, 1, 15},
    {u"VERS", kAny, 1, 15},
    {u"WWW", kAny, 5, 120},
};

}  // namespace

std::uint8_t Schema::MaxSize(TagId tag, Node parent) const {
    if (tag >= tags_.size()) return 0;
    const std::uint8_t size = sizes_[static_cast<std::size_t>(parent) * tags_.size() + tag];
    return size == 0 ? 0 : kSizes[size - 1].max;
}

void Schema::SetSizes() {
    // Each tag's own size below every structure, then the structures' own
    // (as places in kSizes, counted from 1).
    static_assert(std::size(kSizes) < 255);
    sizes_.assign(static_cast<std::size_t>(kNodeCount + 1) * tags_.size(), 0);
    const auto cell = [&](int node, TagId id) -> std::uint8_t& {
        return sizes_[static_cast<std::size_t>(node) * tags_.size() + id];
    };
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
        const TagId id = Find(kSizes[i].tag);
        if (kSizes[i].parent == kAny)
            for (int n = 0; n <= kNodeCount; ++n) cell(n, id) = static_cast<std::uint8_t>(i + 1);
    }
    for (std::size_t i = 0; i < std::size(kSizes); ++i)
        if (kSizes[i].parent != kAny)
            cell(static_cast<int>(kSizes[i].parent), Find(kSizes[i].tag)) = static_cast<std::uint8_t>(i + 1);
    for (Rule& r : rules_) {
        const std::uint8_t at = cell(static_cast<int>(r.parent), r.tag);
        if (at == 0) continue;
        const SizeDef& found = kSizes[at - 1];
        r.minSize = found.min;
        r.maxSize = found.max;
        r.sizeWarning = found.warning || IsCodeTag(tags_[r.tag].text);
    }
}

}  // namespace kvistra::gedcom
