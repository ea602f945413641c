// Decoding speed of HE-AAC and HE-AAC v2 sub-channels (SBR, parametric stereo) through the DAB+ decoder,
// per second of audio.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sub_channel.h"
#include "support/files.h"

namespace {

void decodeStream(benchmark::State& state, const std::string& name, int kbps)
{
    const test::Bytes input = test::readFile(test::dataPath("audio/" + name + ".sub"));
    std::vector<std::int16_t> pcm(25600);
    bench::decodeSubChannel(state, input, kbps / 8, pcm);
    // 200 logical frames of 24 ms: 4.8 s of audio per pass.
    state.counters["audio_s_per_s"] =
        benchmark::Counter(4.8 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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
