#include "support/sandbox.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace test {

Sandbox::Sandbox()
{
    std::string pattern = (fs::temp_directory_path() / "ztv-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create " + pattern);
    root_ = pattern;

    for (const auto& [variable, folder] : {std::pair{"HOME", "home"}, {"TMPDIR", "tmp"}, {"XDG_RUNTIME_DIR", "run"}}) {
        fs::create_directory(root_ / folder);
        fs::permissions(root_ / folder, fs::perms::owner_all);
        setenv(variable, (root_ / folder).c_str(), 1);
    }
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "DISPLAY", "WAYLAND_DISPLAY",
                                 "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "LANGUAGE", "ZTV_ENSEMBLES"})
        unsetenv(variable);
    setenv("LC_ALL", "C.UTF-8", 1);
}

Sandbox::~Sandbox()
{
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path homePath()
{
    return std::getenv("HOME");
}

} // namespace test
