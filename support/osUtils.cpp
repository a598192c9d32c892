#include "osUtils.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <vector>

namespace kvistra {

std::string GetCurrentUserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return found->pw_name;
}

std::string GetLocalComputerName() {
    char name[261] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string FirstIPv4Address(const addrinfo* answer) {
    for (const addrinfo* a = answer; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return text;
    }
    return kNoIPAddress;
}

std::string GetLocalIPAddress() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return kNoIPAddress;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &answer) != 0) return kNoIPAddress;
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> release(answer, &freeaddrinfo);
    return FirstIPv4Address(answer);
}

int MachineBits(std::string_view machine) {
    static constexpr std::array<std::string_view, 10> k64 = {"x86_64", "aarch64", "arm64",  "ppc64",   "ppc64le",
                                                             "s390x",  "riscv64", "mips64", "sparc64", "loongarch64"};
    static constexpr std::array<std::string_view, 9> k32 = {"i386",   "i486",   "i586", "i686", "armv7l",
                                                            "armv6l", "armv8l", "ppc",  "mips"};
    for (auto m : k64)
        if (machine == m) return 64;
    for (auto m : k32)
        if (machine == m) return 32;
    return 0;
}

bool IsWow64(int processBits, std::string_view kernelMachine) {
    return processBits == 32 && MachineBits(kernelMachine) == 64;
}

bool IsRunningUnderWow64() {
    utsname u{};
    if (uname(&u) != 0) return false;
    return IsWow64(static_cast<int>(sizeof(void*) * 8), u.machine);
}

}  // namespace kvistra
