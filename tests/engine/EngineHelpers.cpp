#include "EngineHelpers.h"

#include <unicode/unistr.h>

#include <fstream>
#include <sstream>

namespace kvistra::test {

std::u16string Utf16(std::string_view s) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    return std::u16string(u.getBuffer(), static_cast<std::size_t>(u.length()));
}

PassResult RunPass(const std::vector<std::u16string>& rows, std::u16string_view saveType, const std::string& locale,
                   bool withParts, bool strict) {
    MemoryLineList raw, corrected, errors, media;
    for (const auto& r : rows) raw.AppendLine(r);
    PassResult res;
    TGedCom_Converts engine(u"kvistra", locale);
    engine.SetStrict(strict);
    const LinesWithParts prepared(raw);
    const LineSource& source = withParts ? static_cast<const LineSource&>(prepared) : raw;
    res.count = engine.Convert_Gedcomfile(source, corrected, errors, media, res.progress, saveType);
    res.corrected = corrected.Lines();
    res.errors = errors.Lines();
    res.media = media.Lines();
    return res;
}

std::vector<std::u16string> ReadRows(const std::string& path, bool latin1) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<std::u16string> rows;
    std::string line;
    std::istringstream lines(ss.str());
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (latin1) {
            std::u16string row;
            for (const unsigned char c : line) row.push_back(c);
            rows.push_back(std::move(row));
        } else {
            rows.push_back(Utf16(line));
        }
    }
    return rows;
}

}  // namespace kvistra::test
