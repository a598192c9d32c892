// Disk, memory and process-memory figures and their formats.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "OsError.h"
#include "SystemFigures.h"

namespace kvistra {
namespace {

constexpr std::int64_t kMB = 1024 * 1024;

TEST(DiskFormats, MegabytesFillThePatternFromTheRight) {
    struct Case {
        long long value;
        const char* text;
    };
    const Case cases[] = {
        {123457, "  123 457"},
        {1234567, " 1 234 567"},
        {5, "   5"},
        {0, "   "},
        {999, "   999"},
        {1000, "  1 000"},
        {123456789012, "123 456 789 012"},
        {1234567890123, "1234 567 890 123"},  // digits beyond the pattern go in front
    };
    for (const auto& c : cases) EXPECT_EQ(GroupedPatternText(c.value), c.text) << c.value;
}

TEST(DiskFormats, BytesBecomeWholeMegabytes) {
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {123457 * kMB, "  123 457"},    {5 * kMB + 1023, "   5"},  // the odd bytes below a kilobyte are dropped
        {5 * kMB + 512 * 1024, "   6"},                            // an exact half megabyte goes up
        {5 * kMB + 511 * 1024, "   5"}, {-1, "   "},               // an unreadable drive
    };
    for (const auto& c : cases) EXPECT_EQ(DiskMegabytesText(c.bytes), c.text) << c.bytes;
}

TEST(DiskFormats, ParagraphWithPercentAndBothFigures) {
    EXPECT_EQ(DiskSpaceText("/home", 25 * kMB, 100 * kMB, "."),
              "25.00 percent of the space on drive /home is free.\nFree space    25 MB.\nTot size:     100 MB.");
    EXPECT_EQ(DiskSpaceText("/", 1234567 * kMB, 3000000 * kMB, ","),
              "41,15 percent of the space on drive / is free.\nFree space  1 234 567 MB.\nTot size:   3 000 000 MB.");
    EXPECT_EQ(DiskSpaceText("", -1, -1, "."),
              "100.00 percent of the space on drive  is free.\nFree space     MB.\nTot size:      MB.");
}

TEST(DiskSpace, MountPointStandsForTheDrive) {
    const char* const mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 22 8:2 / /home rw shared:2 - ext4 /dev/sda2 rw\n"
        "31 30 8:3 / /home/anna/My\\040Files rw - ext4 /dev/sda3 rw\n";
    struct Case {
        const char* path;
        const char* mount;
    };
    const Case cases[] = {
        {"/usr/bin/kvistra", "/"},
        {"/home/anna/x.ged", "/home"},
        {"/homework/x", "/"},  // a prefix of the text is not a mount point above it
        {"/home/anna/My Files/a.ged", "/home/anna/My Files"},
        {"/home", "/home"},
    };
    for (const auto& c : cases) EXPECT_EQ(MountPointOf(c.path, mountinfo), c.mount) << c.path;
    EXPECT_EQ(MountPointOf("/x", ""), "");

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string text = GetDiskSpaceText(self);
    EXPECT_NE(text.find(" percent of the space on drive /"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("100.00 percent", 0), std::string::npos) << text;
    EXPECT_EQ(GetDiskSpaceText("/no/such/file.ged").rfind("100.00 percent of the space on drive  is free.", 0), 0u);
}

TEST(MemoryFormats, WholeMegabytesWithThousandsSeparator) {
    struct Case {
        double mb;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {15890.4, " ", "15 890 MB"}, {15890.5, ",", "15,891 MB"}, {999.5, ".", "1.000 MB"},
        {512.0, " ", "512 MB"},      {0.4, " ", " MB"},           {1234567.0, "\u00A0", "1\u00A0234\u00A0567 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(MemoryMBText(c.mb, c.separator), c.text) << c.mb;
}

TEST(PhysicalMemory, MeminfoFiguresInMegabytes) {
    double total = 0, available = 0;
    EXPECT_TRUE(
        ParseMemInfo("MemTotal:       16270820 kB\nMemFree:  100 kB\nMemAvailable:    8135410 kB\n", total, available));
    EXPECT_DOUBLE_EQ(total, 16270820 / 1024.0);
    EXPECT_DOUBLE_EQ(available, 8135410 / 1024.0);
    EXPECT_TRUE(ParseMemInfo("MemTotal: 2048 kB\nMemFree: 1024 kB\n", total, available));  // older kernels
    EXPECT_DOUBLE_EQ(available, 1.0);
    EXPECT_FALSE(ParseMemInfo("MemFree: 1024 kB\n", total, available));

    GetPhysicalMemoryMB(total, available);
    EXPECT_GT(total, 0);
    EXPECT_GT(available, 0);
    EXPECT_LE(available, total);
}

TEST(ProcessMemory, CountersFromStatusAndStat) {
    const char* const status =
        "Name:\tkvistra\nVmPeak:\t  300 kB\nVmSize:\t  200 kB\nVmHWM:\t  150 kB\nVmRSS:\t  100 kB\n"
        "RssAnon:\t   40 kB\nVmPTE:\t    8 kB\nVmSwap:\t    2 kB\n";
    // A command name with blanks and parentheses; minflt 41, majflt 1.
    const char* const stat = "4242 (a (b) c) S 1 4242 4242 0 -1 4194560 41 0 1 0 5 3";
    const auto counters = ParseProcessMemory(status, stat);
    ASSERT_TRUE(counters);
    const TProcessMemoryCounters expected = {42,       150 * 1024, 100 * 1024, 300 * 1024, 200 * 1024,
                                             8 * 1024, 8 * 1024,   42 * 1024,  42 * 1024};
    EXPECT_EQ(*counters, expected);
    EXPECT_FALSE(ParseProcessMemory("Name:\tkthreadd\n", stat)) << "a kernel thread has no memory figures";
    EXPECT_FALSE(ParseProcessMemory(status, "4242 (cut"));

    const auto lines = ProcessMemoryLines({0x2A, 0x123456789ULL, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFULL});
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "\tPageFaultCount: 0x0000002A");
    EXPECT_EQ(lines[1], "\tPeakWorkingSetSize: 0x123456789");
    EXPECT_EQ(lines[2], "\tWorkingSetSize: 0x00000000");
    EXPECT_EQ(lines[3], "\tQuotaPeakPagedPoolUsage: 0x00000000");
    EXPECT_EQ(lines[4], "\tQuotaPagedPoolUsage: 0x00000000");
    EXPECT_EQ(lines[5], "\tQuotaPeakNonPagedPoolUsage: 0x00000000");
    EXPECT_EQ(lines[6], "\tQuotaNonPagedPoolUsage: 0x00000000");
    EXPECT_EQ(lines[7], "\tPagefileUsage: 0x00000000");
    EXPECT_EQ(lines[8], "\tPeakPagefileUsage: 0xFFFFFFFF");
}

TEST(ProcessMemory, ReportForOwnAndForAMissingProcess) {
    std::vector<std::string> lines = {"Mem usage:"};
    GetProcessMemoryReport(static_cast<std::uint32_t>(getpid()), lines);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[1], "Process ID: " + std::to_string(getpid()));
    EXPECT_EQ(lines[3].rfind("\tPeakWorkingSetSize: 0x", 0), 0u);
    EXPECT_NE(lines[4], "\tWorkingSetSize: 0x00000000");

    std::vector<std::string> missing;
    GetProcessMemoryReport(0x7FFFFFF0u, missing);
    EXPECT_EQ(missing, std::vector<std::string>{"Process ID: 2147483632"});
}

}  // namespace
}  // namespace kvistra
