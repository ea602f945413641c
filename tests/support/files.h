#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

/// A file of tests/data/.
std::filesystem::path dataPath(const std::string& name);

/// A file of the build's bin/ folder: a program, the stick library or "ensembles/5C.eti".
std::filesystem::path binPath(const std::string& name);

/// Throws std::runtime_error when the file cannot be read.
Bytes readFile(const std::filesystem::path& path);

/// Creates the folders above the file too. Throws std::runtime_error on failure.
void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

/// The interleaved reference decode of tests/data/audio/<stream>.sub.
std::vector<std::int16_t> referencePcm(const std::string& stream);

} // namespace test
