#pragma once

// The decoding loop shared by the speed benchmarks: a recorded sub-channel through a fresh DAB+ decoder.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dabplus/dabplus_decoder.h"
#include "ksv/system.h"
#include "support/files.h"

namespace bench {

/// Decodes the whole of input, a sub-channel of n x 8 kbit/s, once per benchmark iteration into pcm (room for
/// the largest frame). Parameter id/value pairs go to the decoder after it opens. The samples written, in total.
inline long decodeSubChannel(benchmark::State& state, const std::vector<std::uint8_t>& input, int n,
                             std::vector<std::int16_t>& pcm, const std::vector<std::pair<int, int>>& params = {})
{
    long samples = 0;
    for (auto _ : state) {
        KsvTools_ResetSections();
        DABplusDecoder* h = nullptr;
        DABplusDecoder_Open(&h, n);
        for (const auto& [id, value] : params)
            DABplusDecoder_SetParam(h, id, value);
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
    benchmark::DoNotOptimize(samples);
    return samples;
}

/// The recorded sub-channel tests/data/audio/<name>.sub of kbps: 200 logical frames of 24 ms, 4.8 s of audio per
/// pass, reported as seconds of audio decoded per second.
inline void decodeRecording(benchmark::State& state, const std::string& name, int kbps)
{
    const test::Bytes input = test::readFile(test::dataPath("audio/" + name + ".sub"));
    std::vector<std::int16_t> pcm(25600);
    decodeSubChannel(state, input, kbps / 8, pcm);
    state.counters["audio_s_per_s"] =
        benchmark::Counter(4.8 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace bench
