#include "LineList.h"

namespace kvistra {

void LineSink::Add(std::u16string_view text) {
    bool hasBreak = false;
    for (char16_t c : text) hasBreak |= c == u'\r';
    if (!hasBreak) {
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
