#include "LineList.h"

#include <cstring>

namespace kvistra {

namespace {
// Looks for CR with memchr, which is fast on long texts: a 0x0D byte at an
// even offset with a zero byte after it (or before it, on a big-endian
// machine) is a CR.
bool HasCarriageReturn(std::u16string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size() * 2;
    std::size_t from = 0;
    while (from < n) {
        const void* hit = std::memchr(bytes + from, 0x0D, n - from);
        if (hit == nullptr) return false;
        const std::size_t at = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes);
        if (text[at / 2] == u'\r') return true;
        from = at + 1;
    }
    return false;
}
}  // namespace

void LineSink::Add(std::u16string_view text) {
    if (!HasCarriageReturn(text)) {
        AppendLine(text);
        return;
    }
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find(u"\r\n", from);
        if (at == std::u16string_view::npos) {
            AppendLine(text.substr(from));
            return;
        }
        AppendLine(text.substr(from, at - from));
        from = at + 2;
    }
}

LinesWithParts::LinesWithParts(const LineSource& lines) : lines_(lines) {
    parts_.reserve(static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i) parts_.push_back(PartsOfRow(lines.Line(i)));
}

MemoryLineList::MemoryLineList(std::initializer_list<std::u16string_view> lines) {
    for (auto l : lines) AppendLine(l);
}

std::u16string_view MemoryLineList::Line(int index) const {
    const auto i = static_cast<std::size_t>(index);
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::u16string_view(text_).substr(begin, ends_[i] - begin);
}

void MemoryLineList::Clear() {
    text_.clear();
    ends_.clear();
}

void MemoryLineList::AppendLine(std::u16string_view line) {
    text_.append(line);
    ends_.push_back(text_.size());
}

void MemoryLineList::Reserve(std::size_t lines, std::size_t chars) {
    ends_.reserve(lines);
    text_.reserve(chars);
}

std::vector<std::u16string> MemoryLineList::Lines() const {
    std::vector<std::u16string> out;
    out.reserve(ends_.size());
    for (int i = 0; i < Count(); ++i) out.emplace_back(Line(i));
    return out;
}

std::u16string MemoryLineList::Joined(std::u16string_view lineBreak) const {
    std::u16string out;
    out.reserve(text_.size() + ends_.size() * lineBreak.size());
    for (int i = 0; i < Count(); ++i) {
        out.append(Line(i));
        out.append(lineBreak);
    }
    return out;
}

}  // namespace kvistra
