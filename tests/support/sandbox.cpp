#include "support/sandbox.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace test {

namespace {

/// A program killed in the sandbox leaves the shared memory segment and the semaphore of its
/// instance guard, which outlive the key files the sandbox removes; left there they pile up on the
/// machine, and a later key file that gets the same inode finds one under its key. A segment that
/// nobody holds is removed with its semaphore.
void removeLeftoverSegments(const fs::path& folder)
{
    constexpr std::string_view kMemory = "qipc_sharedmemory_";
    constexpr std::string_view kSemaphore = "qipc_systemsem_";
    const auto keyOf = [](const fs::path& file) {
        std::error_code error;
        return fs::is_regular_file(file, error) ? ::ftok(file.c_str(), 'Q') : key_t(-1);
    };
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kMemory))
            continue;
        const key_t memoryKey = keyOf(entry.path());
        const int memory = memoryKey == -1 ? -1 : ::shmget(memoryKey, 0, 0);
        shmid_ds status{};
        if (memory < 0 || ::shmctl(memory, IPC_STAT, &status) != 0 || status.shm_nattch != 0 ||
            status.shm_perm.uid != ::getuid())
            continue;
        ::shmctl(memory, IPC_RMID, nullptr);
        const key_t semaphoreKey = keyOf(folder / (std::string(kSemaphore) + name.substr(kMemory.size())));
        const int semaphore = semaphoreKey == -1 ? -1 : ::semget(semaphoreKey, 0, 0);
        semid_ds semaphoreStatus{};
        if (semaphore >= 0 && ::semctl(semaphore, 0, IPC_STAT, &semaphoreStatus) == 0 &&
            semaphoreStatus.sem_perm.uid == ::getuid())
            ::semctl(semaphore, 0, IPC_RMID);
    }
}

} // namespace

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
    removeLeftoverSegments(root_ / "tmp");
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
