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

inline constexpr std::u16string_view kErrorlistEnding = u"_Errorlist.txt";

}  // namespace kvistra
