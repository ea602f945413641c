#pragma once

#include <filesystem>

namespace test {

/// Gives the process an empty HOME and TMPDIR and no display while it lives. CTest starts one process
/// per test, so no test meets another one, or the user's settings, or a running Zentavio.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

private:
    std::filesystem::path root_;
};

/// The HOME of the running test.
std::filesystem::path homePath();

} // namespace test
