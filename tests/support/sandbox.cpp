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
    workingFolder_ = fs::current_path();

    for (const auto& [variable, folder] : {std::pair{"HOME", "home"}, {"TMPDIR", "tmp"}, {"XDG_RUNTIME_DIR", "run"}}) {
        fs::create_directory(root_ / folder);
        fs::permissions(root_ / folder, fs::perms::owner_all);
        save(variable);
        setenv(variable, (root_ / folder).c_str(), 1);
    }
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "DISPLAY", "WAYLAND_DISPLAY",
                                 "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "LANGUAGE", "ZTV_ENSEMBLES"}) {
        save(variable);
        unsetenv(variable);
    }
    save("LC_ALL");
    setenv("LC_ALL", "C.UTF-8", 1);
}

Sandbox::~Sandbox()
{
    for (auto variable = saved_.rbegin(); variable != saved_.rend(); ++variable) {
        if (variable->value)
            setenv(variable->name.c_str(), variable->value->c_str(), 1);
        else
            unsetenv(variable->name.c_str());
    }
    std::error_code ignored;
    fs::current_path(workingFolder_, ignored);
    fs::remove_all(root_, ignored);
}

void Sandbox::save(const char* variable)
{
    const char* value = std::getenv(variable);
    saved_.push_back({variable, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
}

fs::path homePath()
{
    return std::getenv("HOME");
}

} // namespace test
