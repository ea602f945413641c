#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test {

/// Gives the process an empty HOME and TMPDIR and no display while it lives, and puts back the
/// environment and the working folder it found when it ends, so that sandboxes nest: a test's own
/// sandbox leaves the program's one as it was.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

private:
    struct SavedVariable {
        std::string name;
        std::optional<std::string> value;
    };

    void save(const char* variable);

    std::filesystem::path root_;
    std::filesystem::path workingFolder_;
    std::vector<SavedVariable> saved_;
};

/// Puts every test of the program into a sandbox of its own, so that the files one test leaves in
/// HOME or TMPDIR never reach the next, as when each test runs in a process of its own.
void sandboxEachTest();

/// The HOME of the running test.
std::filesystem::path homePath();

} // namespace test
