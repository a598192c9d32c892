#include "Console.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "ErrorText.h"
#include "FileIo.h"

namespace kvistra::cli {

namespace {

constexpr std::string_view kPrefix = "kvistra-cli: ";

// The text of the line a stop signal writes, made before each file: two
// buffers, the one in use named by an index, as a handler must not read a
// buffer that is being written.
constexpr std::size_t kStateBytes = 4096;
char g_state[2][kStateBytes];
std::size_t g_stateSize[2];
std::atomic<int> g_stateIndex{-1};
bool g_progressShown = false;

void WriteRaw(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void OnStop(int signal) {
    RemoveTemporaryFiles();
    if (g_progressShown) WriteRaw("\r\033[K");
    WriteRaw(signal == SIGINT ? "kvistra-cli: avbruten (SIGINT)" : "kvistra-cli: avbruten (SIGTERM)");
    const int index = g_stateIndex.load();
    if (index >= 0) {
        WriteRaw(": ");
        WriteRaw(std::string_view(g_state[index], g_stateSize[index]));
    }
    WriteRaw("\n");
    ::_exit(128 + signal);
}

}  // namespace

void WriteFailed(std::FILE* f, int err) {
    RemoveTemporaryFiles();
    if (err == EPIPE) ::_exit(kExitBrokenPipe);
    if (f == stdout) {
        const std::string line = std::string(kPrefix) + "kan inte skriva till standard ut: " + SystemErrorText(err) +
                                 "\n";
        WriteRaw(line);
    }
    ::_exit(1);
}

void Print(std::FILE* f, std::string_view text) {
    if (text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::ferror(f)) WriteFailed(f, errno);
}

void PrintLine(std::FILE* f, std::string_view text) {
    Print(f, text);
    Print(f, "\n");
}

void Flush(std::FILE* f) {
    if (std::fflush(f) != 0 || std::ferror(f)) WriteFailed(f, errno);
}

void Complain(std::string_view text) {
    std::string line(kPrefix);
    line.append(text).push_back('\n');
    Print(stderr, line);
    Flush(stderr);
}

void InstallStopHandlers(bool progressShown) {
    g_progressShown = progressShown;
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

void SetRunState(const std::string& file, int done, int total) {
    std::string text = std::to_string(done) + " av " + std::to_string(total) + " filer klara";
    if (!file.empty()) text += "; " + file + " sparades inte";
    const int next = g_stateIndex.load() == 0 ? 1 : 0;
    const std::size_t n = std::min(text.size(), kStateBytes);
    std::memcpy(g_state[next], text.data(), n);
    g_stateSize[next] = n;
    g_stateIndex.store(next);
}

}  // namespace kvistra::cli
