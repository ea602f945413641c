#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

/// The temporary file that holds sample data until the movie is finished. Created atomically with
/// mode 0600 in the temporary folder; closed and removed with the object.
class SpoolFile {
public:
    SpoolFile(); ///< throws CISOException code 6 when the file cannot be made
    ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    /// Appends the bytes; false on a short write.
    bool write(std::span<const std::uint8_t> bytes);
    std::uint64_t size() const { return size_; }
    /// Reads from the start on the first call, then onwards; the bytes read (0 at the end, -1 on error).
    std::int64_t read(std::uint8_t* out, std::size_t count);
    /// The next read starts again from the first byte.
    void rewind() { rewound_ = false; }
    const std::string& path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::uint64_t size_ = 0;
    bool rewound_ = false;
};
