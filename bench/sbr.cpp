// Decoding speed of HE-AAC and HE-AAC v2 sub-channels (SBR, parametric stereo) through the DAB+ decoder,
// per second of audio.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dabplus/dabplus_decoder.h"
#include "ksv/system.h"
#include "support/files.h"

namespace {

void decodeStream(benchmark::State& state, const std::string& name, int kbps)
{
    const test::Bytes input = test::readFile(test::dataPath("audio/" + name + ".sub"));
    const int n = kbps / 8;
    std::vector<std::int16_t> pcm(25600);
    long samples = 0;
    for (auto _ : state) {
        KsvTools_ResetSections();
        DABplusDecoder* h = nullptr;
        DABplusDecoder_Open(&h, n);
        const std::int32_t size = DABplusDecoder_GetFrameSize(n);
        std::int32_t frames = static_cast<std::int32_t>(input.size()) / size;
        const std::uint8_t* p = input.data();
        for (;;) {
            const std::int32_t before = frames;
            std::int32_t written = 0;
            DABplusStreamInfo* info = nullptr;
            const std::int32_t status = DABplusDecoder_DecodeFrame(
                h, p, &frames, pcm.data(), static_cast<std::int32_t>(pcm.size() * 2), &written, &info);
            p += static_cast<std::ptrdiff_t>(before - frames) * size;
            samples += written;
            if (status == 1)
                break;
        }
        DABplusDecoder_Close(&h);
    }
    // 200 logical frames of 24 ms: 4.8 s of audio per pass.
    state.counters["audio_s_per_s"] =
        benchmark::Counter(4.8 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(samples);
}

void sbrStereo64(benchmark::State& state)
{
    decodeStream(state, "dabplus-sbr-48k-stereo-64", 64);
}

void sbrMono32(benchmark::State& state)
{
    decodeStream(state, "dabplus-sbr-48k-mono-32", 32);
}

void psStereo40(benchmark::State& state)
{
    decodeStream(state, "dabplus-ps-48k-stereo-40", 40);
}

} // namespace

BENCHMARK(sbrStereo64)->Unit(benchmark::kMillisecond);
BENCHMARK(sbrMono32)->Unit(benchmark::kMillisecond);
BENCHMARK(psStereo40)->Unit(benchmark::kMillisecond);
