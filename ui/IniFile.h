#pragma once
// TIniFile: the settings file as a classic INI text file: "[Section]" lines
// and "key=value" lines, names compared without regard to letter case.
// Every access reads the file from disk and every write puts the whole file
// back on disk at once, so two objects open on the same path see each other's
// writes. A write that fails throws TIniWriteError "Unable to write to <path>".
// No Qt here.

#include <stdexcept>
#include <string>
#include <string_view>

namespace kvistra {

class TIniWriteError : public std::runtime_error {
public:
    explicit TIniWriteError(const std::string& path) : std::runtime_error("Unable to write to " + path) {}
};

class TIniFile {
public:
    explicit TIniFile(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

    // A missing or unreadable file, section or key gives the default.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def = {}) const;
    // A value that is not a whole number counts as absent.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void EraseSection(std::string_view section);

    // The whole-number test of ReadInteger, exposed for tests.
    static bool ParseInteger(std::string_view text, int& out);

private:
    std::string Load() const;
    void Store(const std::string& content);
    std::string path_;
};

}  // namespace kvistra
