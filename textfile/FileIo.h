#pragma once

// Files: opening a file or pipe for reading, reading it whole, writing a
// file without ever losing the old one, and the messages for failures.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace kvistra {

// A file written beside its target and renamed over it on Commit, so that the
// old file stays as it was until the new one is complete. A file that is
// destroyed without Commit removes its temporary file. Messages name the
// target: "Kan inte skriva <path>: <the system's reason>".
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool Open(const std::string& path, std::string& error);
    bool Write(std::string_view bytes, std::string& error);
    // Empties what was written so far.
    bool Truncate(std::string& error);
    bool Commit(std::string& error);
    void Abandon();

private:
    bool Fail(std::string& error, int err);

    std::string path_, temp_;
    int fd_ = -1;
    int slot_ = -1;  // of the temporary file among those RemoveTemporaryFiles removes
};

// Removes the temporary files of every ReplacingFile not yet committed or
// abandoned. Safe in a signal handler (it only calls unlink), so that a run
// that is stopped leaves no half-written file behind.
void RemoveTemporaryFiles();

// Writes bytes to path through a ReplacingFile.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error);

// Reads until the buffer is full or the file ends; -1 on error (errno set).
ssize_t ReadFull(int fd, char* buf, std::size_t size);

// Opens a file or pipe for reading (a descriptor, or -1 with errno set):
// folders (EISDIR) and devices (kNotAFile) are refused, and a named pipe
// without a writer reads as empty instead of blocking.
inline constexpr int kNotAFile = ENODEV;
int OpenInputFile(const std::string& path);

std::string ReadErrorMessage(const std::string& path, int err);
std::string WriteErrorMessage(const std::string& path, int err);

}  // namespace kvistra
