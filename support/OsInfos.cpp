#include "OsInfos.h"

#include <sys/utsname.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "osUtils.h"

namespace kvistra {

namespace {

struct Edition {
    std::uint32_t type;
    std::string_view text;
};

constexpr Edition kEditions[] = {
    {0x00, "An unknown product"},
    {0x01, "Ultimate Edition"},
    {0x1C, "Ultimate Edition"},
    {0x02, "Home Basic Edition"},
    {0x05, "Home Basic Edition"},
    {0x03, "Home Premium Edition"},
    {0x1A, "Home Premium Edition"},
    {0x04, "Enterprise Edition"},
    {0x1B, "Enterprise Edition"},
    {0x06, "Business Edition"},
    {0x10, "Business Edition"},
    {0x07, "Server Standard Edition (full installation)"},
    {0x08, "Server Datacenter Edition (full installation)"},
    {0x09, "Small Business Server"},
    {0x0A, "Server Enterprise Edition (full installation)"},
    {0x0B, "Starter Edition"},
    {0x0C, "Server Datacenter Edition (core installation)"},
    {0x0D, "Server Standard Edition (core installation)"},
    {0x0E, "Server Enterprise Edition (core installation)"},
    {0x0F, "Server Enterprise Edition for Itanium-based Systems"},
    {0x11, "Web Server Edition"},
    {0x12, "Cluster Server Edition"},
    {0x13, "Home Server Edition"},
    {0x14, "Storage Server Express Edition"},
    {0x15, "Storage Server Standard Edition"},
    {0x16, "Storage Server Workgroup Edition"},
    {0x17, "Storage Server Enterprise Edition"},
    {0x18, "Server for Small Business Edition"},
    {0x19, "Small Business Server Premium Edition"},
    {0x1D, "Web Server Edition (core installation)"},
    {0x1E, "Windows Essential Business Server Management Server Edition"},
    {0x1F, "Windows Essential Business Server Security Server Edition"},
    {0x20, "Windows Essential Business Server Messaging Server Edition"},
    {0x21, "Server Foundation"},
    {0x22, "Home Premium Server Edition"},
    {0x2A, "Hyper-V Server Edition"},
    {0x30, "Professional"},
    {0x31, "Professional"},
    {0x67, "Professional with Media Center"},
    {0xABCDABCD, "Unlicensed product"},
};

constexpr std::uint8_t kWorkstation = 1;
constexpr std::uint8_t kServer = 3;
constexpr std::uint16_t kX86 = 0;
constexpr std::uint16_t kX64 = 9;

const char* const kUnknown = "Okänt ";

std::string Windows9xName(const TWindowsVersionFigures& f) {
    const char second = f.servicePack.size() > 1 ? f.servicePack[1] : '\0';
    if (f.major == 4 && f.minor == 0) return std::string("Windows 95 ") + (second == 'C' ? "OSR2" : "");
    if (f.major == 4 && f.minor == 10) return std::string("Windows 98 ") + (second == 'A' ? "SE" : "");
    if (f.major == 4 && f.minor == 90) return "Windows Me";
    return kUnknown;
}

std::string Windows5Name(const TWindowsVersionFigures& f) {
    switch (f.minor) {
        case 0: return "Windows 2000 ";
        case 1: return std::string("Windows XP ") + (f.mediaCenter ? "Media Center" : "");
        case 2:
            if (f.productType == kWorkstation && f.architecture == kX64) return "Windows XP Professional x64 ";
            return f.serverR2 ? "Windows Server 2003 R2" : "Windows Server 2003 ";
        default: return kUnknown;
    }
}

std::string Windows6Name(const TWindowsVersionFigures& f) {
    static constexpr const char* kWorkstations[] = {"Windows Vista ", "Windows 7 ", "Windows 8 "};
    static constexpr const char* kServers[] = {"Windows Server 2008 ", "Windows Server 2008 R2 ",
                                               "Windows Server 2012 "};
    if (f.minor > 2) return "Unknown Windows version ";
    return f.productType == kWorkstation ? kWorkstations[f.minor] : kServers[f.minor];
}

std::string SuiteWord(const TWindowsVersionFigures& f) {
    if (f.productType == kWorkstation) {
        switch (f.suiteMask) {
            case 0x0100: return "Pro";
            case 0x0200: return "Personal";
            case 0x0300: return "Home Premium";
            default: return "Professional";
        }
    }
    if (f.productType == kServer) {
        switch (f.suiteMask) {
            case 0x0080: return "DataCenter Server";
            case 0x0002: return "Advanced Server";
            default: return "Server";
        }
    }
    if (!f.registryProductType) return {};
    std::string type = *f.registryProductType;
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::toupper(c); });
    if (type == "WINNT") return "Workstation";
    if (type == "SERVERNT") return "Server";
    return {};
}

}  // namespace

std::string_view ProductEditionText(std::uint32_t productType) {
    for (const auto& e : kEditions)
        if (e.type == productType) return e.text;
    return {};
}

std::string WindowsVersionText(const TWindowsVersionFigures& f) {
    if (!f.plainRead && !f.extendedRead) return kUnknown;
    switch (f.platformId) {
        case 0: return "Microsoft Win32s";
        case 1: return Windows9xName(f);
        case 2: break;
        default: return "Unknown";
    }
    std::string text = kUnknown;
    bool suite = f.extendedRead;
    if (f.major <= 4) {
        text = "Windows NT ";
    } else if (f.major == 5) {
        text = Windows5Name(f);
    } else if (f.major == 6) {
        text = Windows6Name(f);
        if (f.productInfo) {
            text += ProductEditionText(*f.productInfo);
            suite = false;
        }
    } else if (f.major == 10) {
        text = f.build >= 22000 ? "Windows 11" : "Windows 10";
    }
    if (f.major >= 6) {
        if (f.architecture == kX64) text += " 64-bit ";
        if (f.architecture == kX86) text += " 32-bit ";
    }
    if (suite) text += SuiteWord(f);
    return text;
}

std::string LinuxVersionText(std::string_view osRelease, std::string_view kernelName, std::string_view kernelRelease,
                             std::string_view machine) {
    std::string pretty;
    std::istringstream in{std::string(osRelease)};
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        pretty = line.substr(12);
        if (pretty.size() >= 2 && (pretty.front() == '"' || pretty.front() == '\'') && pretty.back() == pretty.front())
            pretty = pretty.substr(1, pretty.size() - 2);
    }
    std::string text = pretty;
    auto add = [&text](std::string_view part) {
        if (part.empty()) return;
        if (!text.empty()) text += ' ';
        text += part;
    };
    add(kernelRelease.empty() ? std::string_view{} : (kernelName.empty() ? std::string_view("Linux") : kernelName));
    add(kernelRelease);
    if (const int bits = MachineBits(machine)) add(std::to_string(bits) + "-bit");
    if (text.empty()) text = "Linux";
    return text;
}

std::string GetWindowsVersionText() {
    std::string osRelease;
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        if (!in) continue;
        std::ostringstream all;
        all << in.rdbuf();
        osRelease = all.str();
        break;
    }
    utsname u{};
    if (uname(&u) != 0) return LinuxVersionText(osRelease, {}, {}, {});
    return LinuxVersionText(osRelease, u.sysname, u.release, u.machine);
}

}  // namespace kvistra
