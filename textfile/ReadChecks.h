#pragma once
// Checks of a decoded text's rows for the signs of a file read in the wrong
// encoding: NUL characters, which no GEDCOM text has, and characters that
// could not be read in the encoding (U+FFFD).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvistra {

// The number of rows that hold a NUL character, which no GEDCOM text has:
// the sign of a file read in the wrong encoding. rows are views into text.
int RowsWithNul(std::u16string_view text, const std::vector<std::u16string_view>& rows);
int RowsWithNul(const std::vector<std::u16string_view>& rows);

// The report of such rows: "N rader innehåller NUL-tecken: fel läskodning?".
std::string NulRowsMessage(int rows);

// The number of rows that hold U+FFFD, the character a byte that is not
// valid in the read encoding becomes.
int RowsWithReplacement(const std::vector<std::u16string_view>& rows);
// The rows of a decoded text that could not be read in its encoding: 0 when
// every byte was valid in it.
int UndecodableRows(std::size_t replaced, const std::vector<std::u16string_view>& rows);
// The same from the count of rows that hold U+FFFD, for rows read one at a time.
int UndecodableRows(std::size_t replaced, int rowsWithReplacement);

// The report of such rows: "N rader kunde inte läsas som UTF-8: fel
// läskodning?" (with the entry text of the read encoding).
std::string UndecodableRowsMessage(int rows, int encoding);

}  // namespace kvistra
