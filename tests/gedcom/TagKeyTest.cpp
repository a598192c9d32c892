#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "TagKey.h"

namespace {

using kvistra::gedcom::TagKey;

// Tags that differ in one way each: length, letter case, one character, a
// character past seven bits (which must not fold onto an ASCII one).
constexpr std::u16string_view kDistinct[] = {
    u"A",    u"AB",    u"ABC", u"ABCD", u"ABCDE",  u"ABCDEFGH", u"NAME", u"name", u"NAMF", u"_HDC", u"_HDS", u"CHR",
    u"CHRA", u"EMAIL", u"DIV", u"DIVF", u"\u00C1", u"AA",       u"A A",  u"1",    u"11",   u"@I1@", u"FAM",  u"FAMC",
};

TEST(TagKey, DistinctTagsHaveDistinctKeysAndNoneIsZero) {
    for (std::u16string_view a : kDistinct) {
        const auto key = TagKey(a);
        if (a == u"\u00C1") {
            EXPECT_EQ(key, 0u) << "a character past ASCII has no key";
            continue;
        }
        EXPECT_NE(key, 0u) << std::string(a.begin(), a.end());
        for (std::u16string_view b : kDistinct) {
            if (a == b) continue;
            EXPECT_NE(key, TagKey(b)) << std::string(a.begin(), a.end()) << " / " << std::string(b.begin(), b.end());
        }
    }
}

TEST(TagKey, NoKeyForWhatNoTableHolds) {
    struct Case {
        std::u16string_view tag;
        const char* why;
    };
    const Case cases[] = {
        {u"", "empty"},
        {u"ABCDEFGHI", "nine characters"},
        {u"N\u00C4ME", "a letter past ASCII"},
        {u"NAM\u0145", "a character whose low seven bits are 'E'"},
        {u"\U0001F600", "a character outside the basic plane"},
    };
    for (const Case& c : cases) EXPECT_EQ(TagKey(c.tag), 0u) << c.why;
}

TEST(TagKey, SameTextSameKeyWhereverItStands) {
    const std::u16string row = u"1 NAME Anna /Berg/";
    EXPECT_EQ(TagKey(std::u16string_view(row).substr(2, 4)), TagKey(u"NAME"));
    static_assert(TagKey(u"NAME") == TagKey(std::u16string_view(u"NAME")));
}

}  // namespace
