#include "SystemFigures.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "OsError.h"

namespace kvistra {

namespace {

std::string ReadWholeFile(const std::string& path, bool& ok) {
    std::ifstream in(path);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The kB figure of a "Key:   1234 kB" line; none when the key is absent.
std::optional<std::uint64_t> KilobyteField(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
            const std::string number(line.substr(key.size() + 1));
            char* stop = nullptr;
            const unsigned long long v = std::strtoull(number.c_str(), &stop, 10);
            if (stop == number.c_str()) return std::nullopt;
            return v;
        }
        at = end + 1;
    }
    return std::nullopt;
}

// Mount points in mountinfo write blanks and other specials as \ooo.
std::string UnescapeMountPath(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string_view oct = s.substr(i + 1, 3);
            if (oct.size() == 3 && oct.find_first_not_of("01234567") == std::string_view::npos) {
                out += static_cast<char>(std::strtol(std::string(oct).c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

bool PathIsUnder(std::string_view path, std::string_view mount) {
    if (mount == "/") return !path.empty() && path.front() == '/';
    return path.substr(0, mount.size()) == mount && (path.size() == mount.size() || path[mount.size()] == '/');
}

}  // namespace

std::string GroupedPatternText(long long aValue) {
    // "### ### ### ###": digits fill the # positions from the right, every
    // blank of the pattern is printed, digits beyond the pattern go in front.
    static constexpr std::string_view kPattern = "### ### ### ###";
    const std::string digits = aValue == 0 ? std::string() : std::to_string(aValue < 0 ? -aValue : aValue);
    std::string reversed;  // built from the right
    auto digit = digits.rbegin();
    for (auto p = kPattern.rbegin(); p != kPattern.rend(); ++p) {
        if (*p != '#') reversed += *p;
        else if (digit != digits.rend()) reversed += *digit++;
    }
    for (; digit != digits.rend(); ++digit) reversed += *digit;
    if (aValue < 0) reversed += '-';
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string DiskMegabytesText(std::int64_t aBytes) {
    const double megabytes = static_cast<double>(aBytes / 1024) / 1024.0;
    return GroupedPatternText(std::llround(megabytes));  // an exact half goes away from zero
}

std::string DiskSpaceText(std::string_view aDrive, std::int64_t aAvailable, std::int64_t aTotal,
                          std::string_view aDecimalSeparator) {
    const double percent = aTotal == 0 ? 0.0 : static_cast<double>(aAvailable) / static_cast<double>(aTotal) * 100.0;
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", percent);
    std::string pct = number;
    if (const std::size_t dot = pct.find('.'); dot != std::string::npos) pct.replace(dot, 1, aDecimalSeparator);
    std::string text = pct;
    text += " percent of the space on drive ";
    text += aDrive;
    text += " is free.\nFree space ";
    text += DiskMegabytesText(aAvailable);
    text += " MB.\nTot size:  ";
    text += DiskMegabytesText(aTotal);
    text += " MB.";
    return text;
}

std::string MountPointOf(std::string_view aPath, std::string_view aMountInfo) {
    std::string best;
    std::istringstream in{std::string(aMountInfo)};
    for (std::string line; std::getline(in, line);) {
        // id parent major:minor root mount-point ...
        std::istringstream fields(line);
        std::string id, parent, device, root, mount;
        if (!(fields >> id >> parent >> device >> root >> mount)) continue;
        mount = UnescapeMountPath(mount);
        if (PathIsUnder(aPath, mount) && mount.size() >= best.size()) best = mount;
    }
    return best;
}

std::string GetDiskSpaceText(const std::string& aFilename, std::string_view aDecimalSeparator) {
    std::string drive;
    if (char* resolved = realpath(aFilename.c_str(), nullptr)) {
        bool ok = false;
        drive = MountPointOf(resolved, ReadWholeFile("/proc/self/mountinfo", ok));
        std::free(resolved);
    }
    std::int64_t available = -1, total = -1;
    struct statvfs fs {};
    if (!drive.empty() && statvfs(aFilename.c_str(), &fs) == 0) {
        available = static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
        total = static_cast<std::int64_t>(fs.f_blocks) * static_cast<std::int64_t>(fs.f_frsize);
    }
    return DiskSpaceText(drive, available, total, aDecimalSeparator);
}

bool ParseMemInfo(std::string_view aMemInfo, double& aTotal, double& aAvailable) {
    const auto total = KilobyteField(aMemInfo, "MemTotal");
    auto available = KilobyteField(aMemInfo, "MemAvailable");
    if (!available) available = KilobyteField(aMemInfo, "MemFree");  // kernels before 3.14
    if (!total || !available) return false;
    aTotal = static_cast<double>(*total) / 1024.0;
    aAvailable = static_cast<double>(*available) / 1024.0;
    return true;
}

void GetPhysicalMemoryMB(double& aTotal, double& aAvailable) {
    bool ok = false;
    errno = 0;
    const std::string text = ReadWholeFile("/proc/meminfo", ok);
    if (!ok) RaiseLastOSError(errno ? errno : ENOENT);
    if (!ParseMemInfo(text, aTotal, aAvailable)) RaiseLastOSError(ENODATA);
}

std::string MemoryMBText(double aMegabytes, std::string_view aGroupSeparator) {
    const long long whole = std::llround(aMegabytes);
    std::string digits = whole == 0 ? std::string() : std::to_string(whole < 0 ? -whole : whole);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += aGroupSeparator;
        out += digits[i];
    }
    return (whole < 0 ? "-" : "") + out + " MB";
}

std::optional<TProcessMemoryCounters> ParseProcessMemory(std::string_view aStatus, std::string_view aStat) {
    const auto rss = KilobyteField(aStatus, "VmRSS");
    const std::size_t close = aStat.rfind(')');
    if (!rss || close == std::string_view::npos) return std::nullopt;
    // After "pid (comm)": state ppid pgrp session tty tpgid flags minflt cminflt majflt ...
    std::istringstream fields{std::string(aStat.substr(close + 1))};
    std::vector<std::string> after;
    for (std::string f; after.size() < 10 && fields >> f;) after.push_back(f);
    if (after.size() < 10) return std::nullopt;
    const std::uint64_t faults = std::strtoull(after[7].c_str(), nullptr, 10) +
                                 std::strtoull(after[9].c_str(), nullptr, 10);
    auto bytes = [&](std::string_view key) { return KilobyteField(aStatus, key).value_or(0) * 1024; };
    const std::uint64_t anonymous = bytes("RssAnon") + bytes("VmSwap");
    return TProcessMemoryCounters{faults,         bytes("VmHWM"), *rss * 1024, bytes("VmPeak"), bytes("VmSize"),
                                  bytes("VmPTE"), bytes("VmPTE"), anonymous,   anonymous};
}

std::vector<std::string> ProcessMemoryLines(const TProcessMemoryCounters& aCounters) {
    static constexpr const char* kNames[9] = {
        "PageFaultCount",          "PeakWorkingSetSize",  "WorkingSetSize",
        "QuotaPeakPagedPoolUsage", "QuotaPagedPoolUsage", "QuotaPeakNonPagedPoolUsage",
        "QuotaNonPagedPoolUsage",  "PagefileUsage",       "PeakPagefileUsage",
    };
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < 9; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "\t%s: 0x%.8llX", kNames[i], static_cast<unsigned long long>(aCounters[i]));
        lines.emplace_back(line);
    }
    return lines;
}

void GetProcessMemoryReport(std::uint32_t aProcessId, std::vector<std::string>& aLines) {
    aLines.push_back("Process ID: " + std::to_string(aProcessId));
    const std::string dir = "/proc/" + std::to_string(aProcessId);
    bool opened = false;
    const std::string status = ReadWholeFile(dir + "/status", opened);
    if (!opened) return;
    bool statRead = false;
    const std::string stat = ReadWholeFile(dir + "/stat", statRead);
    if (!statRead) return;
    if (const auto counters = ParseProcessMemory(status, stat)) {
        for (auto& line : ProcessMemoryLines(*counters)) aLines.push_back(std::move(line));
    }
}

}  // namespace kvistra
