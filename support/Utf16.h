#pragma once
// Conversions between the UTF-8 texts of the support units and the UTF-16
// strings stored in version resources.

#include <string>
#include <string_view>

namespace kvistra::utf16 {

std::u16string FromUtf8(std::string_view s);
std::string ToUtf8(std::u16string_view s);

}  // namespace kvistra::utf16
