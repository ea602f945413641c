// Decoding speed of DAB+ AAC sub-channels through the DAB+ decoder, per second of audio.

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

void lcStereo128(benchmark::State& state)
{
    decodeStream(state, "dabplus-lc-48k-stereo-128", 128);
}

void lcMono64(benchmark::State& state)
{
    decodeStream(state, "dabplus-lc-32k-mono-64", 64);
}

} // namespace

BENCHMARK(lcStereo128)->Unit(benchmark::kMillisecond);
BENCHMARK(lcMono64)->Unit(benchmark::kMillisecond);
