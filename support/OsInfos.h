#pragma once
// The operating-system text of the About box. On Linux it names the
// distribution (PRETTY_NAME of os-release), the kernel and its bitness.

#include <string>
#include <string_view>

namespace kvistra {

// This machine: "<PRETTY_NAME> Linux <kernel release> 64-bit".
std::string GetWindowsVersionText();

// The rule behind it: os-release text, kernel name and release, machine.
std::string LinuxVersionText(std::string_view osRelease, std::string_view kernelName, std::string_view kernelRelease,
                             std::string_view machine);

}  // namespace kvistra
