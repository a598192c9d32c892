#include "IniFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace kvistra {

namespace {

std::string_view Trim(std::string_view s)
{
    const char* blanks = " \t\r\n";
    const auto b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos)
        return {};
    const auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// "[Name]" gives Name; any other line gives an empty view and false.
bool SectionName(std::string_view line, std::string_view& name)
{
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    name = Trim(line.substr(1, line.size() - 2));
    return true;
}

bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value)
{
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return !key.empty();
}

// Index range [begin, end) of a section's body; begin is the header line.
struct Range {
    std::size_t header = 0, end = 0;
    bool found = false;
};

Range FindSection(const std::vector<std::string>& lines, std::string_view section)
{
    Range r;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (!SectionName(lines[i], name))
            continue;
        if (r.found) {
            r.end = i;
            return r;
        }
        if (SameName(name, section)) {
            r.header = i;
            r.found = true;
        }
    }
    r.end = lines.size();
    return r;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

}  // namespace

std::string TIniFile::Load() const
{
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void TIniFile::Store(const std::string& content)
{
    // Written next to the file and renamed over it: a failed write never
    // leaves half a settings file behind.
    const std::string tmp = path_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw TIniWriteError(path_);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            throw TIniWriteError(path_);
        }
    }
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw TIniWriteError(path_);
    }
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    const auto lines = SplitLines(Load());
    const Range r = FindSection(lines, section);
    if (r.found) {
        for (std::size_t i = r.header + 1; i < r.end; ++i) {
            std::string_view k, v;
            if (KeyOf(lines[i], k, v) && SameName(k, key))
                return std::string(v);
        }
    }
    return std::string(def);
}

bool TIniFile::ParseInteger(std::string_view text, int& out)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    out = value;
    return true;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const
{
    int value = def;
    return ParseInteger(ReadString(section, key, {}), value) ? value : def;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    auto lines = SplitLines(Load());
    std::string line = std::string(key) + "=" + std::string(value);
    const Range r = FindSection(lines, section);
    if (!r.found) {
        if (!lines.empty() && !Trim(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::move(line));
    } else {
        std::size_t insertAt = r.header + 1;
        bool replaced = false;
        for (std::size_t i = r.header + 1; i < r.end; ++i) {
            std::string_view k, v;
            if (KeyOf(lines[i], k, v) && SameName(k, key)) {
                lines[i] = line;
                replaced = true;
                break;
            }
            if (!Trim(lines[i]).empty())
                insertAt = i + 1;
        }
        if (!replaced)
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
    }
    Store(Join(lines));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::EraseSection(std::string_view section)
{
    auto lines = SplitLines(Load());
    const Range r = FindSection(lines, section);
    if (!r.found)
        return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(r.header),
                lines.begin() + static_cast<std::ptrdiff_t>(r.end));
    Store(Join(lines));
}

}  // namespace kvistra
