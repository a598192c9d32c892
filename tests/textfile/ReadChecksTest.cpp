#include "ReadChecks.h"

#include <gtest/gtest.h>

#include "TextFile.h"

namespace kvistra {
namespace {

TEST(RowsWithNul, CountsRowsNotCharacters) {
    const std::u16string text(u"a\0\0b\nc\nd\0", 10);
    const std::vector<std::u16string_view> rows = {std::u16string_view(text).substr(0, 4),
                                                   std::u16string_view(text).substr(5, 1),
                                                   std::u16string_view(text).substr(7, 2)};
    EXPECT_EQ(RowsWithNul(text, rows), 2);
    EXPECT_EQ(NulRowsMessage(2), "2 rader innehåller NUL-tecken: fel läskodning?");
    EXPECT_EQ(NulRowsMessage(1), "1 rad innehåller NUL-tecken: fel läskodning?");
}

TEST(UndecodableRows, CountsRowsWithReplacedCharacters) {
    const std::vector<std::u16string_view> rows = {u"0 HEAD", u"1 NOTE S\xFFFDtra \xFFFD", u"2 CONT ok",
                                                   u"2 CONT \xFFFD"};
    EXPECT_EQ(UndecodableRows(3, rows), 2);
    // Nothing replaced: a U+FFFD of the file's own is no sign of a wrong encoding.
    EXPECT_EQ(UndecodableRows(0, rows), 0);
    // A replaced character is always reported, even in a row the views do not show.
    EXPECT_EQ(UndecodableRows(1, {u"0 HEAD"}), 1);
    EXPECT_EQ(UndecodableRowsMessage(2, kEncUtf8), "2 rader kunde inte läsas som UTF-8: fel läskodning?");
    EXPECT_EQ(UndecodableRowsMessage(1, kEncUtf7), "1 rad kunde inte läsas som UTF-7: fel läskodning?");
}

}  // namespace
}  // namespace kvistra
