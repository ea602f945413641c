#include "support/files.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace test {

fs::path dataPath(const std::string& name)
{
    return fs::path(ZTV_SOURCE_DIR) / "tests/data" / name;
}

fs::path binPath(const std::string& name)
{
    return fs::path(ZTV_BINARY_DIR) / "bin" / name;
}

Bytes readFile(const fs::path& path)
{
    Bytes bytes(fs::file_size(path));
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes)))
        throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

void writeFile(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes)).flush())
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::int16_t> referencePcm(const std::string& stream)
{
    const Bytes bytes = readFile(fs::path(ZTV_BINARY_DIR) / "reference" / (stream + ".pcm"));
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

} // namespace test
