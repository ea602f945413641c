// Decoding speed of the DAB+ decoder on the test broadcasts: a Layer II sub-channel, and the superframe
// parser with its Reed-Solomon and Fire-code correction on a DAB+ one.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "dabplus/dabplus_decoder.h"
#include "support/files.h"

namespace {

// Decodes a whole sub-channel file; returns the seconds of audio.
double decodeFile(const test::Bytes& bytes, std::int32_t n, std::vector<std::int16_t>& pcm)
{
    DABplusDecoder* decoder = nullptr;
    DABplusDecoder_Open(&decoder, n);
    const std::int32_t frameSize = DABplusDecoder_GetFrameSize(n);
    std::int32_t frames = static_cast<std::int32_t>(bytes.size()) / frameSize;
    const std::uint8_t* input = bytes.data();
    while (true) {
        const std::int32_t before = frames;
        std::int32_t samples = 0;
        DABplusStreamInfo* info = nullptr;
        const std::int32_t status = DABplusDecoder_DecodeFrame(
            decoder, input, &frames, pcm.data(), static_cast<std::int32_t>(pcm.size() * 2), &samples, &info);
        input += static_cast<std::ptrdiff_t>(before - frames) * frameSize;
        if (status == kDABplusNeedMoreInput)
            break;
        benchmark::DoNotOptimize(pcm.data());
    }
    DABplusDecoder_Close(&decoder);
    return static_cast<double>(bytes.size() / static_cast<std::size_t>(frameSize)) * 0.024;
}

void layer2Stereo192(benchmark::State& state)
{
    const test::Bytes bytes = test::readFile(test::dataPath("audio/layer2-48k-stereo-192.sub"));
    std::vector<std::int16_t> pcm(25600);
    double seconds = 0;
    for (auto _ : state)
        seconds += decodeFile(bytes, 24, pcm);
    state.counters["audio_s_per_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(layer2Stereo192)->Unit(benchmark::kMillisecond);

// Five wrong bytes in every codeword: every superframe goes through the full Reed-Solomon correction.
void superframesWithErrors(benchmark::State& state)
{
    test::Bytes bytes = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    const int n = 16;
    std::mt19937 random(1);
    for (std::size_t start = 0; start + 120 * n <= bytes.size(); start += 120 * n)
        for (int j = 0; j < n; ++j)
            for (int e = 0; e < 5; ++e)
                bytes[start + static_cast<std::size_t>(j + n * static_cast<int>(random() % 120))] ^= 0x5A;
    std::vector<std::int16_t> pcm(25600);
    double seconds = 0;
    for (auto _ : state)
        seconds += decodeFile(bytes, n, pcm);
    state.counters["audio_s_per_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(superframesWithErrors)->Unit(benchmark::kMillisecond);

} // namespace
