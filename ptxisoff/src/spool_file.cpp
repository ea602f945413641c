#include "spool_file.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "ptxisoff/iso_exception.h"

SpoolFile::SpoolFile()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        folder = "/tmp";
    std::string pattern = (folder / "mp4tmpXXXXXX").string();
    const int fd = ::mkstemp(pattern.data()); // mode 0600, created exclusively
    if (fd < 0)
        ISO_THROW(kISOAllocation);
    file_ = ::fdopen(fd, "wb+");
    if (!file_) {
        ::close(fd);
        std::remove(pattern.c_str());
        ISO_THROW(kISOAllocation);
    }
    path_ = pattern;
}

SpoolFile::~SpoolFile()
{
    std::fclose(file_);
    std::remove(path_.c_str());
}

bool SpoolFile::write(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return true;
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file_);
    size_ += written;
    return written == bytes.size();
}

std::int64_t SpoolFile::read(std::uint8_t* out, std::size_t count)
{
    if (!rewound_) {
        rewound_ = true;
        if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
            return -1;
    }
    const std::size_t got = std::fread(out, 1, count, file_);
    if (got == 0 && std::ferror(file_))
        return -1;
    return std::int64_t(got);
}
