#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Gedcom7Schema.h"
#include "TagKey.h"

namespace {

namespace v7 = kvistra::gedcom::v7;
using kvistra::gedcom::TagKey;
using View = std::u16string_view;

std::string Narrow(View s) { return std::string(s.begin(), s.end()); }

// The type a path of tags from the whole file down reaches ("INDI BIRT DATE"),
// or kNoStructure where one step is not a substructure.
v7::StructureId Walk(const std::vector<View>& path, std::size_t steps = ~std::size_t{0}) {
    v7::StructureId at = v7::kDataset;
    for (std::size_t i = 0; i < path.size() && i < steps; ++i) {
        const View tag = path[i];
        const v7::SubstructureDef* sub = v7::FindSubstructure(at, TagKey(tag));
        if (sub == nullptr) return v7::kNoStructure;
        at = sub->type;
    }
    return at;
}

// The same tag is another structure type in another context; each with its
// own payload and the cardinality its superstructure gives it.
TEST(Gedcom7Schema, StructureTypesByContext) {
    struct Case {
        std::vector<View> path;
        View type;
        v7::Payload payload;
        v7::Cardinality cardinality;
    };
    using P = v7::Payload;
    using C = v7::Cardinality;
    const Case cases[] = {
        {{u"HEAD"}, u"HEAD", P::None, C::One},
        {{u"TRLR"}, u"TRLR", P::None, C::One},
        {{u"INDI"}, u"record-INDI", P::None, C::ZeroOrMore},
        {{u"SNOTE"}, u"record-SNOTE", P::Text, C::ZeroOrMore},
        {{u"HEAD", u"GEDC"}, u"GEDC", P::None, C::One},
        {{u"HEAD", u"GEDC", u"VERS"}, u"GEDC-VERS", P::Text, C::One},
        {{u"HEAD", u"SOUR"}, u"HEAD-SOUR", P::Text, C::ZeroOrOne},
        {{u"HEAD", u"SCHMA", u"TAG"}, u"TAG", P::TagDef, C::ZeroOrMore},
        {{u"HEAD", u"DATE"}, u"HEAD-DATE", P::DateExact, C::ZeroOrOne},
        {{u"HEAD", u"LANG"}, u"HEAD-LANG", P::Language, C::ZeroOrOne},
        {{u"HEAD", u"PLAC", u"FORM"}, u"HEAD-PLAC-FORM", P::ListText, C::One},
        {{u"INDI", u"SOUR"}, u"SOUR", P::Pointer, C::ZeroOrMore},
        {{u"INDI", u"NAME"}, u"INDI-NAME", P::Name, C::ZeroOrMore},
        {{u"INDI", u"SEX"}, u"SEX", P::Enum, C::ZeroOrOne},
        {{u"INDI", u"RESN"}, u"RESN", P::ListEnum, C::ZeroOrOne},
        {{u"INDI", u"BIRT"}, u"BIRT", P::YNull, C::ZeroOrMore},
        {{u"INDI", u"BIRT", u"DATE"}, u"DATE", P::Date, C::ZeroOrOne},
        {{u"INDI", u"BIRT", u"DATE", u"PHRASE"}, u"PHRASE", P::Text, C::ZeroOrOne},
        {{u"INDI", u"BIRT", u"AGE"}, u"AGE", P::Age, C::ZeroOrOne},
        {{u"INDI", u"FAMC"}, u"INDI-FAMC", P::Pointer, C::ZeroOrMore},
        {{u"INDI", u"ADOP", u"FAMC", u"ADOP"}, u"FAMC-ADOP", P::Enum, C::ZeroOrOne},
        {{u"INDI", u"NO", u"DATE"}, u"NO-DATE", P::DatePeriod, C::ZeroOrOne},
        {{u"INDI", u"CHAN", u"DATE"}, u"DATE-exact", P::DateExact, C::One},
        {{u"INDI", u"SNOTE"}, u"SNOTE", P::Pointer, C::ZeroOrMore},
        {{u"FAM", u"HUSB"}, u"FAM-HUSB", P::Pointer, C::ZeroOrOne},
        {{u"FAM", u"MARR", u"HUSB", u"AGE"}, u"AGE", P::Age, C::One},
        {{u"FAM", u"NCHI"}, u"FAM-NCHI", P::Integer, C::ZeroOrMore},
        {{u"OBJE", u"FILE"}, u"FILE", P::FilePath, C::OneOrMore},
        {{u"OBJE", u"FILE", u"FORM"}, u"FORM", P::MediaType, C::One},
        {{u"OBJE", u"FILE", u"FORM", u"MEDI"}, u"MEDI", P::Enum, C::ZeroOrOne},
        {{u"SOUR", u"DATA", u"EVEN", u"DATE"}, u"DATA-EVEN-DATE", P::DatePeriod, C::ZeroOrOne},
        {{u"INDI", u"BIRT", u"PLAC", u"MAP", u"LATI"}, u"LATI", P::Latitude, C::One},
        {{u"INDI", u"EXID", u"TYPE"}, u"EXID-TYPE", P::Uri, C::ZeroOrOne},
    };
    for (const Case& c : cases) {
        std::string where;
        for (View t : c.path) where += Narrow(t) + ".";
        const v7::StructureId id = Walk(c.path);
        ASSERT_NE(id, v7::kNoStructure) << where;
        const v7::StructureDef& s = v7::Structure(id);
        EXPECT_EQ(s.name, c.type) << where << " is " << Narrow(s.name);
        EXPECT_EQ(s.payload, c.payload) << where;
        const v7::StructureId parent = c.path.size() == 1 ? v7::kDataset : Walk(c.path, c.path.size() - 1);
        const v7::SubstructureDef* sub = v7::FindSubstructure(parent, TagKey(c.path.back()));
        EXPECT_EQ(sub->cardinality, c.cardinality) << where;
    }
}

// What 7.0 no longer has, and a pointer's target record.
TEST(Gedcom7Schema, RowsThatHaveNoPlaceAndPointerTargets) {
    const std::vector<View> gone[] = {
        {u"HEAD", u"CHAR"},
        {u"HEAD", u"GEDC", u"FORM"},
        {u"INDI", u"NOTE", u"CONC"},
        {u"SUBN"},
        {u"NOTE"},
        {u"INDI", u"BIRT", u"DATE", u"TIME", u"PHRASE"},
        {u"INDI", u"AFN"},
        {u"INDI", u"RFN"},
        {u"OBJE", u"FORM"},
    };
    for (const auto& path : gone) EXPECT_EQ(Walk(path), v7::kNoStructure) << Narrow(path.back());

    struct Target {
        std::vector<View> path;
        View record;
    };
    const Target targets[] = {
        {{u"INDI", u"FAMC"}, u"record-FAM"},  {{u"INDI", u"FAMS"}, u"record-FAM"},
        {{u"FAM", u"CHIL"}, u"record-INDI"},  {{u"INDI", u"SNOTE"}, u"record-SNOTE"},
        {{u"INDI", u"OBJE"}, u"record-OBJE"}, {{u"SOUR", u"REPO"}, u"record-REPO"},
        {{u"HEAD", u"SUBM"}, u"record-SUBM"}, {{u"INDI", u"ASSO"}, u"record-INDI"},
        {{u"INDI", u"SOUR"}, u"record-SOUR"},
    };
    for (const Target& t : targets) {
        const v7::StructureDef& s = v7::Structure(Walk(t.path));
        ASSERT_EQ(s.payload, v7::Payload::Pointer) << Narrow(s.name);
        EXPECT_EQ(v7::Structure(s.target).name, t.record) << Narrow(s.name);
        EXPECT_EQ(v7::FindStructure(t.record), s.target);
    }
}

TEST(Gedcom7Schema, RequiredSubstructures) {
    struct Case {
        View structure;
        View required;  // blank-separated, in key order
    };
    const Case cases[] = {
        {u"HEAD", u"GEDC"}, {u"GEDC", u"VERS"},     {u"record-OBJE", u"FILE"}, {u"FILE", u"FORM"},
        {u"CHAN", u"DATE"}, {u"MAP", u"LATI LONG"}, {u"record-INDI", u""},     {u"record-SUBM", u"NAME"},
    };
    for (const Case& c : cases) {
        std::u16string found;
        for (const v7::SubstructureDef& d : v7::Substructures(v7::FindStructure(c.structure))) {
            if (!v7::IsRequired(d.cardinality)) continue;
            if (!found.empty()) found += u' ';
            found += d.tag;
        }
        EXPECT_EQ(found, c.required) << Narrow(c.structure);
    }
}

TEST(Gedcom7Schema, EnumerationSetsCalendarsAndVersions) {
    struct Enum {
        View structure, value;
        bool in;
    };
    const Enum enums[] = {
        {u"SEX", u"M", true},
        {u"SEX", u"X", true},
        {u"SEX", u"MALE", false},
        {u"PEDI", u"ADOPTED", true},
        {u"PEDI", u"adopted", false},
        {u"ROLE", u"WITN", true},
        {u"RESN", u"PRIVACY", true},
        {u"RESN", u"PARENT", false},
        {u"QUAY", u"3", true},
        {u"QUAY", u"4", false},
        {u"MEDI", u"PHOTO", true},
        {u"NAME-TYPE", u"MAIDEN", true},
        {u"SOUR-EVEN", u"OCCU", true},
        {u"NO", u"OCCU", false},
        {u"NO", u"MARR", true},
        {u"ord-STAT", u"BIC", true},
        {u"FAMC-STAT", u"PROVEN", true},
        {u"FAMC-ADOP", u"BOTH", true},
    };
    for (const Enum& e : enums) {
        const v7::StructureDef& s = v7::Structure(v7::FindStructure(e.structure));
        EXPECT_EQ(v7::InEnumSet(s.enumSet, e.value), e.in) << Narrow(e.structure) << " " << Narrow(e.value);
    }

    const v7::CalendarDef* gregorian = v7::FindCalendar(u"GREGORIAN");
    const v7::CalendarDef* hebrew = v7::FindCalendar(u"HEBREW");
    const v7::CalendarDef* french = v7::FindCalendar(u"FRENCH_R");
    ASSERT_TRUE(gregorian && hebrew && french && v7::FindCalendar(u"JULIAN"));
    EXPECT_EQ(v7::FindCalendar(u"ROMAN"), nullptr);
    EXPECT_TRUE(v7::HasMonth(*gregorian, u"DEC"));
    EXPECT_FALSE(v7::HasMonth(*gregorian, u"TSH"));
    EXPECT_FALSE(v7::HasMonth(*gregorian, u"DE"));
    EXPECT_TRUE(v7::HasMonth(*hebrew, u"ADS"));
    EXPECT_TRUE(v7::HasMonth(*french, u"COMP"));
    EXPECT_TRUE(v7::HasEpoch(*gregorian, u"BCE"));
    EXPECT_FALSE(v7::HasEpoch(*hebrew, u"BCE"));
    EXPECT_FALSE(v7::HasEpoch(*gregorian, u""));

    for (View v : {u"7.0", u"7.0.0", u"7.0.14"}) EXPECT_TRUE(v7::IsVersion7(v)) << Narrow(v);
    for (View v : {u"7", u"7.0.", u"7.1", u"7.0.x", u"5.5.1", u"70", u" 7.0"})
        EXPECT_FALSE(v7::IsVersion7(v)) << Narrow(v);

    EXPECT_TRUE(v7::IsStandardTag(u"SNOTE"));
    EXPECT_TRUE(v7::IsStandardTag(u"PHRASE"));
    EXPECT_FALSE(v7::IsStandardTag(u"CONC"));
    EXPECT_FALSE(v7::IsStandardTag(u"CHAR"));
    EXPECT_FALSE(v7::IsStandardTag(u""));
}

}  // namespace
