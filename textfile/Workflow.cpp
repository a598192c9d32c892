/*
 * Finds and sets the version named in a text's header. VersionOfRow reads a version from one row,
 * and FindHeaderRow searches only from the first row containing GEDC onward. HeaderVersion ties
 * these together: selecting another version rewrites that header row and chooses the save
 * encoding.
 */
#include "Workflow.h"

#include "TextFile.h"

namespace kvistra {

namespace {
std::u16string_view Trimmed(std::u16string_view s) {
    while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
    while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
    return s;
}
bool Contains(std::u16string_view s, std::u16string_view part) { return s.find(part) != std::u16string_view::npos; }
}  // namespace

int VersionOfRow(std::u16string_view row) {
    if (!Contains(row, u"VERS")) return -1;
    // The value is what follows the first six units, trimmed of spaces and control units; any
    // other text gives -1.
    const std::u16string_view value = Trimmed(row.size() > 6 ? row.substr(6) : std::u16string_view{});
    for (int v : {kVersion55, kVersion551})
        if (value == kVersionTexts[v]) return v;
    return -1;
}

void ReadVersionFromHeader(const LineSource& rows, const std::function<void(int)>& select) {
    for (int i = 0; i < kHeaderVersionRows && i < rows.Count(); ++i) {
        const int v = VersionOfRow(rows.Line(i));
        // Each matching row calls select in order, so with several matches the last one is
        // selected last.
        if (v >= 0) select(v);
    }
}

int FindHeaderRow(const LineSource& rows, std::u16string_view aFind) {
    const int n = rows.Count();
    int i = 0;
    while (i < n && !Contains(rows.Line(i), u"GEDC")) ++i;
    for (; i < n; ++i)
        if (Contains(rows.Line(i), aFind)) return i;
    return -1;
}

std::u16string VersionRow(int version) {
    std::u16string row(u"2 VERS ");
    row += kVersionTexts[version == kVersion551 ? 1 : 0];
    return row;
}

// kVersion551 saves as UTF-8, and any other value as ASCII.
int SaveEncodingForVersion(int version) { return version == kVersion551 ? kEncUtf8 : kEncAscii; }

HeaderVersion::HeaderVersion(ViewLineList& rows)
    : rows_(rows), rewrite_([this, &rows](int index, std::u16string text) {
          // The row is made to refer to the new text, which newRows_ keeps for it.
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
