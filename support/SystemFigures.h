#pragma once
// The figures the About box shows about the machine and the process: the
// paragraph on the free space of the file system that holds a file, the
// physical memory in megabytes and the memory counters of a process, with
// the number formats they are written in.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvistra {

// ---- disk ------------------------------------------------------------------

// Three lines on the file system that holds aFilename; its mount point
// stands where a drive letter would:
// "<pct> percent of the space on drive <mount> is free.\nFree space <mb> MB.\nTot size:  <mb> MB."
// A file system that can't be read counts as -1 bytes free of -1.
std::string GetDiskSpaceText(const std::string& aFilename, std::string_view aDecimalSeparator = ".");

// The paragraph for given byte counts.
std::string DiskSpaceText(std::string_view aDrive, std::int64_t aAvailable, std::int64_t aTotal,
                          std::string_view aDecimalSeparator);

// Bytes as whole kilobytes, then as megabytes, in the pattern "### ### ### ###":
// 123457 MB gives "  123 457".
std::string DiskMegabytesText(std::int64_t aBytes);
std::string GroupedPatternText(long long aValue);

// The mount point in /proc/self/mountinfo text that holds the resolved
// path aPath (the longest mount point that contains it); empty when none.
std::string MountPointOf(std::string_view aPath, std::string_view aMountInfo);

// ---- memory ----------------------------------------------------------------

// Total and available physical memory in megabytes (MemTotal and
// MemAvailable of /proc/meminfo). Raises EOSError when they can't be read.
void GetPhysicalMemoryMB(double& aTotal, double& aAvailable);

// The same from /proc/meminfo text; false when a figure is missing.
bool ParseMemInfo(std::string_view aMemInfo, double& aTotal, double& aAvailable);

// "#,###\" MB\"": the nearest whole number with the thousands separator, then
// " MB"; a value nearer to 0 than to 1 gives " MB" alone.
std::string MemoryMBText(double aMegabytes, std::string_view aGroupSeparator);

// ---- process memory counters ----------------------------------------------

// The nine counters in the order the report lists them. What Linux reports
// for a process stands in for each (figures of /proc/<pid>/status in bytes,
// page faults from /proc/<pid>/stat):
//   PageFaultCount              minflt + majflt (all page faults, soft and hard)
//   PeakWorkingSetSize          VmHWM   (peak resident set)
//   WorkingSetSize              VmRSS   (resident set)
//   QuotaPeakPagedPoolUsage     VmPeak  (peak virtual size; Linux charges no
//                                        pageable kernel pool to a process)
//   QuotaPagedPoolUsage         VmSize  (virtual size)
//   QuotaPeakNonPagedPoolUsage  VmPTE   (page tables, the kernel memory held
//                                        for the process; Linux keeps no peak)
//   QuotaNonPagedPoolUsage      VmPTE
//   PagefileUsage               RssAnon + VmSwap (private anonymous memory,
//                                        resident or swapped out)
//   PeakPagefileUsage           RssAnon + VmSwap (Linux keeps no peak)
using TProcessMemoryCounters = std::array<std::uint64_t, 9>;

std::optional<TProcessMemoryCounters> ParseProcessMemory(std::string_view aStatus, std::string_view aStat);

// Appends "Process ID: <pid>" and, when the process can be read, the nine
// counter lines "\tPageFaultCount: 0x%.8X" ...
void GetProcessMemoryReport(std::uint32_t aProcessId, std::vector<std::string>& aLines);

// The nine lines for given counters.
std::vector<std::string> ProcessMemoryLines(const TProcessMemoryCounters& aCounters);

}  // namespace kvistra
