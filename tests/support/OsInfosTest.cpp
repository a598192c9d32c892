// The operating-system text: the Windows naming by table, the Linux text,
// and the helpers of osUtils.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include "OsInfos.h"
#include "osUtils.h"

namespace kvistra {
namespace {

TWindowsVersionFigures Nt(std::uint32_t major, std::uint32_t minor, std::uint16_t suite = 0) {
    TWindowsVersionFigures f;
    f.major = major;
    f.minor = minor;
    f.suiteMask = suite;
    return f;
}

template <typename Change>
TWindowsVersionFigures With(TWindowsVersionFigures f, Change change) {
    change(f);
    return f;
}

TEST(WindowsVersionText, NamesVersionsEditionsBitnessAndSuites) {
    struct Case {
        const char* what;
        TWindowsVersionFigures figures;
        const char* text;
    };
    const Case cases[] = {
        {"7 with product info", With(Nt(6, 1), [](auto& f) { f.productInfo = 0x30; }), "Windows 7 Professional 64-bit "},
        {"10 Pro", Nt(10, 0, 0x0100), "Windows 10 64-bit Pro"},
        {"XP Pro", With(Nt(5, 1, 0x0100), [](auto& f) { f.architecture = 0; }), "Windows XP Pro"},
        {"8.1 true version", With(Nt(6, 3), [](auto& f) { f.productInfo = 0x30; }),
         "Unknown Windows version Professional 64-bit "},
        {"11 from build 22000", With(Nt(10, 0, 0x0300), [](auto& f) { f.build = 22000; }),
         "Windows 11 64-bit Home Premium"},
        {"10 below build 22000", With(Nt(10, 0, 0x0300), [](auto& f) { f.build = 21999; }),
         "Windows 10 64-bit Home Premium"},
        {"mask compared whole", Nt(10, 0, 0x0110), "Windows 10 64-bit Professional"},
        {"major 7 unknown", Nt(7, 0, 0x0100), "Okänt  64-bit Pro"},
        {"major 11 unknown", Nt(11, 0, 0x0100), "Okänt  64-bit Pro"},
        {"x86 bitness", With(Nt(6, 0), [](auto& f) { f.architecture = 0; }), "Windows Vista  32-bit Professional"},
        {"other architecture", With(Nt(6, 2), [](auto& f) { f.architecture = 12; }), "Windows 8 Professional"},
        {"server 2008 R2", With(Nt(6, 1), [](auto& f) { f.productType = 3; f.suiteMask = 0x80; }),
         "Windows Server 2008 R2  64-bit DataCenter Server"},
        {"advanced server", With(Nt(5, 0, 0x0002), [](auto& f) { f.productType = 3; }), "Windows 2000 Advanced Server"},
        {"XP x64", With(Nt(5, 2), [](auto& f) { f.suiteMask = 0x0200; }), "Windows XP Professional x64 Personal"},
        {"server 2003 R2", With(Nt(5, 2), [](auto& f) { f.productType = 3; f.serverR2 = true; }),
         "Windows Server 2003 R2Server"},
        {"media center", With(Nt(5, 1), [](auto& f) { f.mediaCenter = true; }), "Windows XP Media CenterProfessional"},
        {"domain controller, registry server",
         With(Nt(5, 0), [](auto& f) { f.productType = 2; f.registryProductType = "ServerNT"; }),
         "Windows 2000 Server"},
        {"domain controller, no registry", With(Nt(5, 0), [](auto& f) { f.productType = 2; }), "Windows 2000 "},
        {"no extended read: no suite word",
         With(Nt(10, 0, 0x0100), [](auto& f) { f.extendedRead = false; }), "Windows 10 64-bit "},
        {"nothing read", With(Nt(10, 0), [](auto& f) { f.extendedRead = false; f.plainRead = false; }), "Okänt "},
        {"NT 4", With(Nt(4, 0), [](auto& f) { f.productType = 1; }), "Windows NT Professional"},
        {"95 OSR2", With(Nt(4, 0), [](auto& f) { f.platformId = 1; f.servicePack = " C"; }), "Windows 95 OSR2"},
        {"98 SE", With(Nt(4, 10), [](auto& f) { f.platformId = 1; f.servicePack = " A"; }), "Windows 98 SE"},
        {"Me", With(Nt(4, 90), [](auto& f) { f.platformId = 1; }), "Windows Me"},
        {"9x other", With(Nt(4, 20), [](auto& f) { f.platformId = 1; }), "Okänt "},
        {"Win32s", With(Nt(3, 1), [](auto& f) { f.platformId = 0; }), "Microsoft Win32s"},
        {"other platform", With(Nt(3, 1), [](auto& f) { f.platformId = 3; }), "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(WindowsVersionText(c.figures), c.text) << c.what;
}

TEST(WindowsVersionText, EditionTable) {
    EXPECT_EQ(ProductEditionText(0x00), "An unknown product");
    EXPECT_EQ(ProductEditionText(0x1C), "Ultimate Edition");
    EXPECT_EQ(ProductEditionText(0x2A), "Hyper-V Server Edition");
    EXPECT_EQ(ProductEditionText(0x67), "Professional with Media Center");
    EXPECT_EQ(ProductEditionText(0xABCDABCD), "Unlicensed product");
    EXPECT_EQ(ProductEditionText(0x23), "");
    EXPECT_EQ(WindowsVersionText(With(Nt(6, 1), [](auto& f) { f.productInfo = 0x99; })), "Windows 7  64-bit ");
}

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
