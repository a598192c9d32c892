#include "OutputNames.h"

#include "Encodings.h"

#include <algorithm>

namespace kvistra {

std::string OutputName(const std::string& sourcePath, std::u16string_view ending) {
    const std::size_t slash = sourcePath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name = std::string_view(sourcePath).substr(nameStart);
    const std::string end8 = ToUtf8(ending);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::string out;
    bool replaced = false;
    for (std::size_t i = 0; i < name.size();) {
        if (i + 4 <= name.size() && name[i] == '.' && lower(name[i + 1]) == 'g' && lower(name[i + 2]) == 'e' &&
            lower(name[i + 3]) == 'd') {
            out += end8;
            replaced = true;
            i += 4;
        } else {
            out += name[i++];
        }
    }
    if (!replaced) out += end8;
    out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
    return sourcePath.substr(0, nameStart) + out;
}

std::u16string_view OutputEnding(std::string_view path) {
    if (path.ends_with(ToUtf8(kGedcom7Ending))) return kGedcom7Ending;
    for (int e = 0; e < kEncodingCount; ++e) {
        const std::u16string_view ending = Encoding(e).ending;
        if (path.ends_with(ToUtf8(ending))) return ending;
    }
    return {};
}

}  // namespace kvistra
