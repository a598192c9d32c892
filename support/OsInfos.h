#pragma once
// The operating-system text of the About box. On Linux it names the
// distribution (PRETTY_NAME of os-release), the kernel and its bitness. The
// naming of Windows versions is kept as a function of the figures Windows
// reports, for files and reports that come from Windows machines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvistra {

// What Windows reports about itself, as the naming reads it.
struct TWindowsVersionFigures {
    bool plainRead = true;     // the plain version record could be read
    bool extendedRead = true;  // the extended record could be read (the suite flag)
    std::uint32_t platformId = 2;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::string servicePack;            // the service-pack text (CSD version)
    std::uint16_t suiteMask = 0;
    std::uint8_t productType = 1;       // 1 workstation, 2 domain controller, 3 server
    std::uint16_t architecture = 9;     // 0 x86, 9 x64
    std::optional<std::uint32_t> productInfo;  // what GetProductInfo returns, when it exists
    bool mediaCenter = false;           // SM_MEDIACENTER
    bool serverR2 = false;              // SM_SERVERR2
    std::optional<std::string> registryProductType;  // ProductOptions\ProductType, when readable
};

// "Windows 7 Professional 64-bit ", "Windows 10 64-bit Pro", "Okänt " ...
std::string WindowsVersionText(const TWindowsVersionFigures& f);

// The edition text of a GetProductInfo product type; empty when unknown.
std::string_view ProductEditionText(std::uint32_t productType);

// This machine: "<PRETTY_NAME> Linux <kernel release> 64-bit".
std::string GetWindowsVersionText();

// The rule behind it: os-release text, kernel name and release, machine.
std::string LinuxVersionText(std::string_view osRelease, std::string_view kernelName, std::string_view kernelRelease,
                             std::string_view machine);

}  // namespace kvistra
