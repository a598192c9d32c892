#include "OsInfos.h"

#include <sys/utsname.h>

#include <fstream>
#include <sstream>

#include "osUtils.h"

namespace kvistra {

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
