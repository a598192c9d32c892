#pragma once
// Where the settings file lives: <APPDATA>/<base>/<base>.ini, where APPDATA is
// the environment variable when set and otherwise the user's configuration
// folder (XDG_CONFIG_HOME, or ~/.config). The folder is created on the way;
// failing to create it is not reported here (the first write reports it).

#include <string>

namespace kvistra {

std::string SettingsFolderRoot();
std::string SettingsFilePath(const std::string& base);

}  // namespace kvistra
