// The operating-system text on Linux and the helpers of osUtils.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include "OsInfos.h"
#include "osUtils.h"

namespace kvistra {
namespace {

TEST(LinuxVersionText, DistributionKernelAndBitness) {
    const char* const debian = "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n";
    EXPECT_EQ(LinuxVersionText(debian, "Linux", "6.1.0-18-amd64", "x86_64"),
              "Debian GNU/Linux 12 (bookworm) Linux 6.1.0-18-amd64 64-bit");
    EXPECT_EQ(LinuxVersionText("PRETTY_NAME=Alpine\n", "Linux", "5.10", "armv7l"), "Alpine Linux 5.10 32-bit");
    EXPECT_EQ(LinuxVersionText("", "Linux", "6.8", "weird"), "Linux 6.8");
    EXPECT_FALSE(GetWindowsVersionText().empty());
}

TEST(Wow64, ThirtyTwoBitProcessOnSixtyFourBitKernel) {
    struct Case {
        int bits;
        const char* machine;
        bool wow64;
    };
    const Case cases[] = {{32, "x86_64", true}, {32, "aarch64", true}, {64, "x86_64", false},
                          {32, "i686", false},  {32, "armv7l", false}, {32, "unknown", false}};
    for (const auto& c : cases) EXPECT_EQ(IsWow64(c.bits, c.machine), c.wow64) << c.bits << " " << c.machine;
    EXPECT_FALSE(IsRunningUnderWow64()) << "this build is 64-bit";
}

TEST(LocalIPAddress, FirstIPv4OfTheAnswer) {
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    sockaddr_in first{}, second{};
    first.sin_family = second.sin_family = AF_INET;
    inet_pton(AF_INET, "192.168.1.20", &first.sin_addr);
    inet_pton(AF_INET, "10.0.0.1", &second.sin_addr);
    addrinfo c{}, b{}, a{};
    c.ai_family = AF_INET;
    c.ai_addr = reinterpret_cast<sockaddr*>(&second);
    b.ai_family = AF_INET;
    b.ai_addr = reinterpret_cast<sockaddr*>(&first);
    b.ai_next = &c;
    a.ai_family = AF_INET6;
    a.ai_addr = reinterpret_cast<sockaddr*>(&v6);
    a.ai_next = &b;
    EXPECT_EQ(FirstIPv4Address(&a), "192.168.1.20");
    EXPECT_EQ(FirstIPv4Address(&c), "10.0.0.1");
    EXPECT_EQ(FirstIPv4Address(nullptr), "No. IP Address");
    a.ai_next = nullptr;
    EXPECT_EQ(FirstIPv4Address(&a), "No. IP Address");
}

TEST(LocalNames, UserAndHostOfThisProcess) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(GetLocalComputerName(), host);
    EXPECT_FALSE(GetCurrentUserName().empty());
    const std::string ip = GetLocalIPAddress();
    EXPECT_TRUE(ip == "No. IP Address" || inet_addr(ip.c_str()) != INADDR_NONE) << ip;
}

}  // namespace
}  // namespace kvistra
