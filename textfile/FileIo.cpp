#include "FileIo.h"

#include "ErrorText.h"
#include "TextFileDetail.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kvistra {

using namespace detail;

namespace detail {

// Opens a file for reading; a folder is refused with EISDIR. Returns -1 with errno set.
int OpenForReading(const std::string& path, struct stat& st) {
    const int fd = OpenInputFile(path);
    if (fd >= 0 && ::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

}  // namespace detail

namespace {

// The temporary files being written, for RemoveTemporaryFiles: a few fixed
// slots, as a signal handler may neither allocate nor lock. A slot is taken
// (1), its path written, then marked ready (2); only ready slots are removed.
struct TempSlot {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
constexpr int kTempSlots = 16;
TempSlot g_tempSlots[kTempSlots];

int RegisterTemporary(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kTempSlots; ++i) {
        int free = 0;
        if (!g_tempSlots[i].state.compare_exchange_strong(free, 1)) continue;
        std::memcpy(g_tempSlots[i].path, path.c_str(), path.size() + 1);
        g_tempSlots[i].state.store(2);
        return i;
    }
    return -1;  // more files than slots: not removed on a signal
}

void Unregister(int& slot) {
    if (slot >= 0) g_tempSlots[slot].state.store(0);
    slot = -1;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// Reads until the buffer is full or the file ends; -1 on error (errno set).
ssize_t ReadFull(int fd, char* buf, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buf + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

std::string ReadErrorMessage(const std::string& path, int err) {
    if (err == kNotAFile) return "Kan inte läsa " + path + ": det är ingen vanlig fil";
    return "Kan inte läsa " + path + ": " + SystemErrorText(err);
}

namespace {

// How long a named pipe is given for its writer to come.
constexpr int kPipeWriterWaitMs = 3000;

// A named pipe opened before its writer: a read would see its end at once,
// so wait a little for the writer's first bytes (or its close).
void WaitForPipeWriter(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, kPipeWriterWaitMs) < 0 && errno == EINTR) {
    }
}

}  // namespace

int OpenInputFile(const std::string& path) {
    // Non-blocking, so that a named pipe without a writer does not wait for
    // ever in open(); it gets a few seconds for its writer, then reads see
    // its end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0) err = errno;
    else if (S_ISDIR(st.st_mode)) err = EISDIR;
    // A device (/dev/zero, a terminal) may never end: only files and pipes.
    else if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) err = kNotAFile;
    if (err == 0 && S_ISFIFO(st.st_mode)) WaitForPipeWriter(fd);
    if (err == 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
    }
    if (err != 0) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

std::string WriteErrorMessage(const std::string& path, int err) {
    return "Kan inte skriva " + path + ": " + SystemErrorText(err);
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    Unregister(slot_);
}

void RemoveTemporaryFiles() {
    for (TempSlot& slot : g_tempSlots)
        if (slot.state.load() == 2) ::unlink(slot.path);
}

bool ReplacingFile::Fail(std::string& error, int err) {
    Abandon();
    error = WriteErrorMessage(path_, err);
    return false;
}

bool ReplacingFile::Open(const std::string& path, std::string& error) {
    Abandon();
    path_ = path;
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The name is known (and registered for RemoveTemporaryFiles) before the
    // file exists, so that a signal in between leaves nothing behind; a
    // name that is taken gives way to the next.
    const std::string stem = dir + (slash == std::string::npos ? "/." : ".") + name + ".";
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%x%x", static_cast<unsigned>(::getpid()), counter.fetch_add(1));
        temp_ = stem + suffix;
        slot_ = RegisterTemporary(temp_);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0) break;
        const int err = errno;
        Unregister(slot_);
        temp_.clear();
        if (err != EEXIST || attempt > 100) return Fail(error, err);
    }
    // The new file gets the old one's permissions, or the usual ones for a new file.
    struct stat st {};
    const mode_t mode = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : NewFileMode();
    if (::fchmod(fd_, mode) != 0) return Fail(error, errno);
    return true;
}

bool ReplacingFile::Write(std::string_view bytes, std::string& error) {
    if (fd_ < 0) return Fail(error, EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(error, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReplacingFile::Truncate(std::string& error) {
    if (fd_ < 0) return Fail(error, EBADF);
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return Fail(error, errno);
    return true;
}

bool ReplacingFile::Commit(std::string& error) {
    if (fd_ < 0) return Fail(error, EBADF);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail(error, errno);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return Fail(error, errno);
    temp_.clear();
    Unregister(slot_);
    return true;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error) {
    ReplacingFile file;
    return file.Open(path, error) && file.Write(bytes, error) && file.Commit(error);
}

}  // namespace kvistra
