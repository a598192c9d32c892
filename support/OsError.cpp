#include "OsError.h"

#include <cstring>

namespace kvistra {

std::string SystemErrorMessage(int errorCode) {
    char buffer[256] = {};
    // GNU strerror_r returns the text, which may or may not live in buffer.
    const char* text = strerror_r(errorCode, buffer, sizeof buffer);
    return text ? std::string(text) : std::string(buffer);
}

EOSError::EOSError(int errorCode) : std::runtime_error(SystemErrorMessage(errorCode)), FErrorCode(errorCode) {}

void RaiseLastOSError(int errorCode) { throw EOSError(errorCode); }

}  // namespace kvistra
