#pragma once
// EOSError: the operating system's failure, carrying its error number and the
// system's message text for it. The support units raise it where a system
// call they depend on fails ("raise the last OS error").

#include <stdexcept>
#include <string>

namespace kvistra {

class EOSError : public std::runtime_error {
public:
    explicit EOSError(int errorCode);
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

// The system's message text for an error number.
std::string SystemErrorMessage(int errorCode);

[[noreturn]] void RaiseLastOSError(int errorCode);

}  // namespace kvistra
