// Decoding speed of DAB+ AAC sub-channels through the DAB+ decoder, per second of audio.

#include <benchmark/benchmark.h>

#include "sub_channel.h"

namespace {

void lcStereo128(benchmark::State& state)
{
    bench::decodeRecording(state, "dabplus-lc-48k-stereo-128", 128);
}

void lcMono64(benchmark::State& state)
{
    bench::decodeRecording(state, "dabplus-lc-32k-mono-64", 64);
}

} // namespace

BENCHMARK(lcStereo128)->Unit(benchmark::kMillisecond);
BENCHMARK(lcMono64)->Unit(benchmark::kMillisecond);
