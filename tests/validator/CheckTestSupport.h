#pragma once
// What the checker's tests share: rows in and out of UTF-8, a fixture file
// read as rows, the problems described for a failing test.

#include <unicode/unistr.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "GedcomCheck.h"
#include "LineList.h"
#include "TestText.h"

namespace kvistra::checktest {

using kvistra::test::Utf8;

inline std::string Describe(const std::vector<Problem>& problems) {
    std::string out;
    for (const Problem& p : problems) out += "\n  " + std::string(KindName(p.kind)) + " " + Utf8(FormatProblem(p));
    return out.empty() ? "\n  (inga)" : out;
}

// A file of the head's rows, the body rows and the trailer.
inline std::vector<std::u16string> Wrapped(std::vector<std::u16string> head, const std::vector<std::u16string>& body) {
    head.insert(head.end(), body.begin(), body.end());
    head.push_back(u"0 TRLR");
    return head;
}

inline MemoryLineList Lines(const std::vector<std::u16string>& rows) {
    MemoryLineList list;
    for (const auto& r : rows) list.AppendLine(r);
    return list;
}

inline std::vector<Problem> CheckRows(const std::vector<std::u16string>& rows, const CheckOptions& options = {}) {
    MemoryLineList list = Lines(rows);
    return CheckGedcom(list, options);
}

// A UTF-8 file's rows (line ends LF or CR LF).
inline std::vector<std::u16string> ReadUtf8File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(bytes);
    std::u16string all(reinterpret_cast<const char16_t*>(text.getBuffer()), static_cast<std::size_t>(text.length()));
    std::vector<std::u16string> rows;
    std::size_t b = 0;
    while (b < all.size()) {
        std::size_t e = all.find(u'\n', b);
        if (e == std::u16string::npos) e = all.size();
        std::u16string row = all.substr(b, e - b);
        if (!row.empty() && row.back() == u'\r') row.pop_back();
        rows.push_back(row);
        b = e + 1;
    }
    return rows;
}

}  // namespace kvistra::checktest
