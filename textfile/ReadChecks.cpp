#include "ReadChecks.h"

#include <algorithm>

#include "TextFile.h"

namespace kvistra {

int RowsWithNul(const std::vector<std::u16string_view>& rows) {
    int n = 0;
    for (const std::u16string_view row : rows) n += row.find(u'\0') != std::u16string_view::npos;
    return n;
}

int RowsWithNul(std::u16string_view text, const std::vector<std::u16string_view>& rows) {
    // Most files have no NUL at all: one look at the whole text tells.
    if (text.find(u'\0') == std::u16string_view::npos) return 0;
    return RowsWithNul(rows);
}

std::string NulRowsMessage(int rows) {
    return std::to_string(rows) + (rows == 1 ? " rad innehåller" : " rader innehåller") +
           " NUL-tecken: fel läskodning?";
}

int RowsWithReplacement(const std::vector<std::u16string_view>& rows) {
    int n = 0;
    for (const std::u16string_view row : rows) n += row.find(u'\uFFFD') != std::u16string_view::npos;
    return n;
}

int UndecodableRows(std::size_t replaced, const std::vector<std::u16string_view>& rows) {
    return replaced == 0 ? 0 : UndecodableRows(replaced, RowsWithReplacement(rows));
}

int UndecodableRows(std::size_t replaced, int rowsWithReplacement) {
    // A U+FFFD that the file holds itself shares a row with a replaced
    // character or is not counted at all; at least one row is reported.
    return replaced == 0 ? 0 : std::max(rowsWithReplacement, 1);
}

std::string UndecodableRowsMessage(int rows, int encoding) {
    return std::to_string(rows) + (rows == 1 ? " rad" : " rader") + " kunde inte läsas som " +
           ToUtf8(Encoding(encoding).text) + ": fel läskodning?";
}

}  // namespace kvistra
