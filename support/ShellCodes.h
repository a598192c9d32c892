#pragma once
// The shell launcher's failure codes: the Swedish message for each code, and
// the code that stands for each way a start can fail on Linux.

#include <cstdint>
#include <string_view>

namespace kvistra {

// Codes as the Windows shell returns them; a value above 32 is success.
namespace shellcode {
inline constexpr std::int32_t kOutOfResources = 0;
inline constexpr std::int32_t kFileNotFound = 2;
inline constexpr std::int32_t kPathNotFound = 3;
inline constexpr std::int32_t kAccessDenied = 5;
inline constexpr std::int32_t kOutOfMemory = 8;
inline constexpr std::int32_t kBadFormat = 11;
inline constexpr std::int32_t kShare = 26;
inline constexpr std::int32_t kAssocIncomplete = 27;
inline constexpr std::int32_t kDdeTimeout = 28;
inline constexpr std::int32_t kDdeFail = 29;
inline constexpr std::int32_t kDdeBusy = 30;
inline constexpr std::int32_t kNoAssociation = 31;
inline constexpr std::int32_t kDllNotFound = 32;
// A failure that no row of the table names.
inline constexpr std::int32_t kOther = 1;
inline constexpr std::int32_t kFirstSuccess = 33;
}  // namespace shellcode

// "Hittar inte filen" for 2 ...; "Kan inte öppna filen" for any other code of
// 32 or less.
std::string_view ShellErrorMessage(std::int32_t aCode);

// The code that stands for a Linux errno value of a failed start.
std::int32_t ShellCodeForErrno(int aErrno);

}  // namespace kvistra
