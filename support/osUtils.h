#pragma once
// Who and where the program runs: user name, host name, the host's first
// IPv4 address, and whether it is a 32-bit process on a 64-bit kernel.

#include <string>
#include <string_view>

struct addrinfo;

namespace kvistra {

inline constexpr const char* kNoIPAddress = "No. IP Address";

// The name of the user the process runs as (effective user); empty on failure.
std::string GetCurrentUserName();

// The host name; empty on failure.
std::string GetLocalComputerName();

// The first IPv4 address that looking up the host name gives, in dotted
// form, or "No. IP Address".
std::string GetLocalIPAddress();

// The first IPv4 address of a lookup answer, or "No. IP Address".
std::string FirstIPv4Address(const addrinfo* answer);

// True for a 32-bit process on a 64-bit kernel.
bool IsRunningUnderWow64();

// The rule behind it: a process of processBits on a kernel whose machine
// name (uname -m) is kernelMachine.
bool IsWow64(int processBits, std::string_view kernelMachine);

// 64 or 32 for the machine names that uname gives; 0 when unknown.
int MachineBits(std::string_view machine);

}  // namespace kvistra
