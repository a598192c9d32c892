#pragma once

// The names of the files written next to the source.

#include <string>
#include <string_view>

namespace kvistra {

// The output name beside the source: in the file name only, every ".ged"
// (letter case ignored) becomes the ending and every blank is removed; the
// folder part stays as it is. A file name without ".ged" gets the ending
// appended, so the result never names the source itself.
std::string OutputName(const std::string& sourcePath, std::u16string_view ending);

// The ending of a corrected file's name that path ends in
// ("Corr_UTF-8.ged", "Corr_Default.ged", ...), or "" when it ends in none.
std::u16string_view OutputEnding(std::string_view path);

inline constexpr std::u16string_view kErrorlistEnding = u"_Errorlist.txt";
// The ending of a file written as GEDCOM 7.0 (always UTF-8).
inline constexpr std::u16string_view kGedcom7Ending = u"Corr_GEDCOM7.ged";

}  // namespace kvistra
