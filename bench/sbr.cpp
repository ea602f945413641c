// Decoding speed of HE-AAC and HE-AAC v2 sub-channels (SBR, parametric stereo) through the DAB+ decoder,
// per second of audio.

#include <benchmark/benchmark.h>

#include "sub_channel.h"

namespace {

void sbrStereo64(benchmark::State& state)
{
    bench::decodeRecording(state, "dabplus-sbr-48k-stereo-64", 64);
}

void sbrMono32(benchmark::State& state)
{
    bench::decodeRecording(state, "dabplus-sbr-48k-mono-32", 32);
}

void psStereo40(benchmark::State& state)
{
    bench::decodeRecording(state, "dabplus-ps-48k-stereo-40", 40);
}

} // namespace

BENCHMARK(sbrStereo64)->Unit(benchmark::kMillisecond);
BENCHMARK(sbrMono32)->Unit(benchmark::kMillisecond);
BENCHMARK(psStereo40)->Unit(benchmark::kMillisecond);
