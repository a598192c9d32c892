#pragma once
// A UTF-16 text as UTF-8, for the messages of the tests.

#include <unicode/unistr.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kvistra::test {

inline std::string Utf8(std::u16string_view s) {
    std::string out;
    icu::UnicodeString(false, s.data(), static_cast<int32_t>(s.size())).toUTF8String(out);
    return out;
}

}  // namespace kvistra::test
