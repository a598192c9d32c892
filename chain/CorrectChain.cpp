#include "CorrectChain.h"

#include <algorithm>

#include "Gedcom7Schema.h"
#include "RowReader.h"
#include "TextFile.h"

namespace kvistra {

namespace {
std::u16string_view Trimmed(std::u16string_view s) {
    while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
    while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
    return s;
}
bool Contains(std::u16string_view s, std::u16string_view part) { return s.find(part) != std::u16string_view::npos; }

// A row's level (-1 for a row that is no GEDCOM line), whether a
// cross-reference stands before the tag, and the tag (ReadRow), which here
// also ends at a tab or another control character ("2 VERS\t5.5.1").
struct LevelAndTag {
    int level = -1;
    bool xref = false;
    std::u16string_view tag;
};

LevelAndTag Split(std::u16string_view row) {
    const gedcom::RowRead r = gedcom::ReadRow<gedcom::kReadParts>(row);
    if (!r.Shaped()) return {};
    const std::u16string_view tag = gedcom::TagOf(row, r);
    const auto end = std::find_if(tag.begin(), tag.end(), [](char16_t c) { return c <= u' '; });
    return {r.level, r.xrefLength != 0, tag.substr(0, static_cast<std::size_t>(end - tag.begin()))};
}
}  // namespace

int VersionOfRow(std::u16string_view row) {
    if (!Contains(row, u"VERS")) return -1;
    const std::u16string_view value = Trimmed(row.size() > 6 ? row.substr(6) : std::u16string_view{});
    for (int v : {kVersion55, kVersion551})
        if (value == kVersionTexts[v]) return v;
    return -1;
}

void ReadVersionFromHeader(const LineSource& rows, const std::function<void(int)>& select) {
    const int at = FindHeaderRow(rows, u"2 VERS");
    if (at < 0 || at >= kHeaderVersionRows) return;
    const int v = VersionOfRow(rows.Line(at));
    if (v >= 0) select(v);
}

bool HeaderNames70(const LineSource& rows) {
    const int at = FindHeaderRow(rows, u"2 VERS");
    if (at < 0 || at >= kHeaderVersionRows) return false;
    const std::u16string_view row = rows.Line(at);
    return gedcom::v7::IsVersion7(gedcom::ValueOf(row, gedcom::ReadRow(row)));
}

int FindHeaderRow(const LineSource& rows, std::u16string_view aFind) {
    const LevelAndTag find = Split(aFind);
    bool inHead = false, underGedc = false;
    for (int i = 0; i < rows.Count(); ++i) {
        const LevelAndTag row = Split(rows.Line(i));
        if (row.level == 0) {
            if (inHead) return -1;  // the header has ended
            inHead = !row.xref && row.tag == u"HEAD";
        } else if (inHead && row.level == 1) {
            underGedc = !row.xref && row.tag == u"GEDC";
        } else if (inHead && underGedc && row.level == find.level && !row.xref && row.tag == find.tag) {
            return i;
        }
    }
    return -1;
}

SourceKind KindOfSource(const LineSource& rows) {
    for (int i = 0; i < rows.Count(); ++i) {
        std::u16string_view row = rows.Line(i);
        if (i == 0) {
            if (row.starts_with(u"\uFEFF")) row.remove_prefix(1);
            else if (row.starts_with(u"\u00EF\u00BB\u00BF")) row.remove_prefix(3);
        }
        row = Trimmed(row);
        if (row.empty()) continue;
        if (row.size() < 3 || row[0] != u'0' || row[1] != u' ') return SourceKind::NotGedcom;
        std::size_t at = 2;
        while (at < row.size() && row[at] == u' ') ++at;
        if (at == row.size()) return SourceKind::NotGedcom;
        const char16_t c = row[at];
        const bool tagOrXref = c == u'@' || c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        return tagOrXref ? SourceKind::Gedcom : SourceKind::NotGedcom;
    }
    return SourceKind::Empty;
}

std::vector<int> CharRowsNaming(const LineSource& rows, int encoding) {
    std::vector<int> found;
    const std::u16string_view text = Encoding(encoding).text;
    for (int i = 0; i < rows.Count(); ++i) {
        const std::u16string_view row = rows.Line(i);
        const LevelAndTag at = Split(row);
        if (at.level == 0 && i > 0) break;  // the header has ended
        if (at.level == 1 && !at.xref && at.tag == u"CHAR" && row.size() == 7 + text.size() &&
            row.starts_with(u"1 CHAR ") && row.substr(7) == text)
            found.push_back(i);
    }
    return found;
}

std::u16string CharRowRenamed(std::u16string_view row, int encoding) {
    std::u16string out(row.substr(0, 7));
    out += Encoding(encoding).text;
    return out;
}

std::u16string VersionRow(int version) {
    std::u16string row(u"2 VERS ");
    row += kVersionTexts[version == kVersion551 ? 1 : 0];
    return row;
}

int SaveEncodingForVersion(int version) { return version == kVersion551 ? kEncUtf8 : kEncAscii; }

int StrictSaveEncoding(int versionEncoding, bool asciiText) {
    return versionEncoding == kEncAscii && !asciiText ? kEncAnsel : versionEncoding;
}

bool IsAsciiText(std::u16string_view text) {
    if (text.starts_with(u'\uFEFF')) text.remove_prefix(1);
    for (const char16_t c : text)
        if (c >= 0x80) return false;
    return true;
}

bool IsAsciiBytes(std::string_view utf8) {
    if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

int StrictSaveByWrittenText(bool sourceAscii, const std::function<std::optional<bool>(int encoding)>& attempt) {
    const int first = StrictSaveEncoding(kEncAscii, sourceAscii);
    const std::optional<bool> written = attempt(first);
    if (!written) return -1;
    const int right = StrictSaveEncoding(kEncAscii, *written);
    if (right == first) return right;
    return attempt(right) ? right : -1;
}

void AsciiWatchSink::AppendLine(std::u16string_view line) {
    for (std::size_t i = 0; i < line.size() && ascii_; ++i) ascii_ = line[i] < 0x80;
    to_.AppendLine(line);
}

HeaderVersion::HeaderVersion(ViewLineList& rows)
    : rows_(rows), rewrite_([this, &rows](int index, std::u16string text) {
          rows.Views()[static_cast<std::size_t>(index)] = newRows_.emplace_back(std::move(text));
      }) {}

bool HeaderVersion::Select(int version) {
    if (version == selected_ || (version != kVersion55 && version != kVersion551)) return false;
    selected_ = version;
    const int row = FindHeaderRow(rows_, u"2 VERS");
    if (row >= 0) rewrite_(row, VersionRow(version));
    saveEncoding_ = SaveEncodingForVersion(version);
    return true;
}

void HeaderVersion::ReadFromHeader() {
    ReadVersionFromHeader(rows_, [this](int v) { Select(v); });
}

}  // namespace kvistra
