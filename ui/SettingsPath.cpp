#include "SettingsPath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kvistra {

namespace {
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

void WithDelimiter(std::string& path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
}
}  // namespace

std::string SettingsFolderRoot()
{
    std::string root = Env("APPDATA");
    if (root.empty()) {
        root = Env("XDG_CONFIG_HOME");
        if (root.empty() || root.front() != '/')
            root = Env("HOME") + "/.config";
    }
    return root;
}

std::string SettingsFilePath(const std::string& base)
{
    std::string path = SettingsFolderRoot();
    WithDelimiter(path);
    path += base;
    path += '/';
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path + base + ".ini";
}

}  // namespace kvistra
