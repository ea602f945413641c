// A 24-hour DAB+ recording: 4.32 million access units of 960 samples at 48 kHz, written in mode 3,
// finished, and opened again in both reading modes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "ptxisoff/iso_movie.h"

namespace {

constexpr std::uint32_t kUnits = 24 * 3600 * 50; // 20 ms access units
constexpr std::uint32_t kUnitSamples = 960;

class FileStream : public ISOGenericStream {
public:
    FileStream(const std::string& path, const char* mode) : file_(std::fopen(path.c_str(), mode)) {}
    ~FileStream() override
    {
        if (file_)
            std::fclose(file_);
    }
    bool ok() const { return file_ != nullptr; }
    std::uint64_t GetSize() override
    {
        const long at = std::ftell(file_);
        std::fseek(file_, 0, SEEK_END);
        const long size = std::ftell(file_);
        std::fseek(file_, at, SEEK_SET);
        return std::uint64_t(size);
    }
    std::uint64_t GetPosition() override { return std::uint64_t(std::ftell(file_)); }
    bool Seek(std::uint64_t position) override { return std::fseek(file_, long(position), SEEK_SET) == 0; }
    std::int32_t Read(std::uint32_t length, std::uint8_t* buffer) override
    {
        return std::int32_t(std::fread(buffer, 1, length, file_));
    }
    std::int32_t Write(std::uint32_t length, const std::uint8_t* buffer) override
    {
        return std::int32_t(std::fwrite(buffer, 1, length, file_));
    }

private:
    std::FILE* file_;
};

std::string benchFile()
{
    return (std::filesystem::temp_directory_path() / "ptxisoff-bench-24h.mp4").string();
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void WriteAndFinish24Hours(benchmark::State& state)
{
    const long before = peakMegabytes();
    for (auto _ : state) {
        FileStream stream(benchFile(), "wb+");
        ISOMovie* movie = ISOMovie_Create(&stream, kISOWriteDirect, nullptr);
        ISOTrack* track = movie->AddTrack(0);
        ISOSampleDescriptionParams params;
        params.decoderConfig = {0x11, 0x94};
        params.averageBitrate = params.maximumBitrate = 2400;
        params.sampleRate = 48000;
        track->AddSampleDescription(&params);
        ISOTrackWriter* writer = track->GetWriter();
        std::uint8_t unit[8] = {0x21, 0x10, 0x04, 0x60, 0x8C, 0x1C, 0, 0};
        for (std::uint32_t i = 0; i < kUnits; ++i)
            writer->WriteSample(unit, 6 + i % 3, kUnitSamples, 0, 0, nullptr);
        if (movie->Finish() != 0)
            state.SkipWithError("Finish failed");
        ISOMovie_Release(movie);
    }
    state.counters["samples"] = kUnits;
    state.counters["peak_MB_added"] = double(peakMegabytes() - before);
}

void Open24Hours(benchmark::State& state)
{
    const int mode = int(state.range(0));
    for (auto _ : state) {
        FileStream stream(benchFile(), "rb");
        ISOMovie* movie = ISOMovie_Create(&stream, mode, nullptr);
        if (!movie || movie->GetTrack(0)->GetReader()->GetSampleCount() != kUnits)
            state.SkipWithError("the file did not open");
        ISOMovie_Release(movie);
    }
}

/// Removes the benchmark's file when the program ends.
struct RemoveFile {
    ~RemoveFile() { std::filesystem::remove(benchFile()); }
} removeFile;

} // namespace

BENCHMARK(WriteAndFinish24Hours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Open24Hours)->Arg(kISORead)->Arg(kISOReadPaged)->Unit(benchmark::kMillisecond)->Iterations(3);
