#pragma once
// The system's reasons for a failed read or write, in Swedish for the common
// ones; any other reason in the system's own words.

#include <string>

namespace kvistra {

// errno value -> text, for example ENOENT -> "filen eller mappen finns inte".
std::string SystemErrorText(int err);

}  // namespace kvistra
