// Decoding speed with MPEG Surround switched on, per second of audio: a DAB Layer II and a DAB+ AAC service
// through the DAB+ decoder, an HE-AAC service whose access units carry a 5-2-5 upmix, and the surround decoder
// alone on stereo blocks with a 5-2-5 configuration.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/surround/surround_stream.h"
#include "sub_channel.h"
#include "support/files.h"
#include "surround/mps_decoder.h"

namespace {

void decodeSubChannel(benchmark::State& state, const std::vector<std::uint8_t>& input, int n)
{
    std::vector<std::int16_t> pcm(6 * 1920 * 4);
    bench::decodeSubChannel(state, input, n, pcm, {{kDABplusParamSurround, 1}});
    // Superframes (DAB+) or groups of five Layer II frames of 24 ms: 120 ms of audio each.
    const double seconds = 0.12 * static_cast<double>(input.size() / (120 * static_cast<std::size_t>(n)));
    state.counters["audio_s_per_s"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void decodeService(benchmark::State& state, const std::string& name, int kbps)
{
    const test::Bytes input = test::readFile(test::dataPath("audio/" + name + ".sub"));
    decodeSubChannel(state, std::vector<std::uint8_t>(input.begin(), input.end()), kbps / 8);
}

/// HE-AAC at 64 kbit/s, each access unit with a complete surround payload: a 48 kHz, 30-slot, 28-band 5-2-5
/// configuration with matrix mode off and a frame that reads box 1 at 0 dB, so that the whole upmix runs.
void heAacSurroundUpmix(benchmark::State& state)
{
    static const std::vector<std::uint8_t> kPayload = {0x07, 0x06, 0x33, 0xA4, 0x80, 0x00, 0x07,
                                                       0x04, 0x09, 0x9D, 0xE0, 0x00, 0x00};
    const test::Bytes sub = test::readFile(test::dataPath("audio/dabplus-sbr-48k-stereo-64.sub"));
    const mpstest::SurroundSubChannel stream = mpstest::addSurround(sub, 8, kPayload);
    decodeSubChannel(state, stream.bytes, stream.n);
}

void layer2Surround(benchmark::State& state)
{
    decodeService(state, "layer2-48k-joint-128", 128);
}

void aacSurround(benchmark::State& state)
{
    decodeService(state, "dabplus-lc-48k-stereo-128", 128);
}

/// The surround decoder alone: 1152-sample stereo blocks, no side information (the 5-2-5 default set-up).
void surroundBlocks(benchmark::State& state)
{
    MpsDecoder* d = nullptr;
    MpsDecoder_Open(&d);
    std::vector<std::int16_t> pcm(6 * 1152);
    for (auto _ : state) {
        for (std::size_t i = 0; i < 2 * 1152; ++i)
            pcm[i] = static_cast<std::int16_t>(i * 13);
        int bits = 0;
        int channels = 2;
        int frameSize = 1152;
        MpsDecoder_DecodeFrame(d, nullptr, &bits, pcm.data(), 48000, &channels, &frameSize, 1);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.counters["audio_s_per_s"] =
        benchmark::Counter(1152.0 / 48000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    MpsDecoder_Close(&d);
}

/// The upmix itself: stereo blocks of 18 slots, each with a 5-2-5 configuration (matrix mode off, so that the
/// upmix runs) and an all-default spatial frame.
void upmixBlocks(benchmark::State& state, int realValued)
{
    // Type byte (complete payload, configuration type 1), configuration block of a 48 kHz, 18-slot, 28-band 5-2-5
    // configuration, then five zero bytes of spatial frame.
    static const std::uint8_t kPayload[] = {0x07, 0x06, 0x32, 0x24, 0x81, 0x10, 0x07,
                                            0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
    MpsDecoder* d = nullptr;
    MpsDecoder_Open(&d);
    MpsDecoder_SetParam(d, kMpsParamRealValued, realValued);
    std::vector<std::int16_t> pcm(6 * 1152);
    for (auto _ : state) {
        for (std::size_t i = 0; i < 2 * 1152; ++i)
            pcm[i] = static_cast<std::int16_t>(i * 13);
        int bits = 8 * static_cast<int>(sizeof(kPayload));
        int channels = 2;
        int frameSize = 1152;
        MpsDecoder_DecodeFrame(d, kPayload, &bits, pcm.data(), 48000, &channels, &frameSize, 1);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.counters["audio_s_per_s"] =
        benchmark::Counter(1152.0 / 48000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    MpsDecoder_Close(&d);
}

/// The upmix from QMF-domain rows as the SBR decoder hands them over: 30-slot stereo blocks (HE-AAC at 48 kHz),
/// real-valued, with the 5-2-5 payload of the HE-AAC benchmark.
void upmixQmfInput(benchmark::State& state)
{
    static const std::uint8_t kPayload[] = {0x07, 0x06, 0x33, 0xA4, 0x80, 0x00, 0x07,
                                            0x04, 0x09, 0x9D, 0xE0, 0x00, 0x00};
    MpsDecoder* d = nullptr;
    MpsDecoder_Open(&d);
    MpsDecoder_SetParam(d, kMpsParamRealValued, 1);
    MpsDecoder_SetParam(d, kMpsParamTimeDomainInput, 0);
    std::int32_t* rowsRe[kMpsQmfRows];
    std::int32_t* rowsIm[kMpsQmfRows];
    MpsDecoder_GetQmfBuffers(d, rowsRe, rowsIm);
    std::vector<std::int16_t> pcm(6 * 1920);
    for (auto _ : state) {
        for (int row = 0; row < 36; ++row)
            for (int i = 0; i < 128; ++i)
                rowsRe[row][i] = (row * 7919 + i * 104729) % 2000003 - 1000001;
        int bits = 8 * static_cast<int>(sizeof(kPayload));
        int channels = 2;
        int frameSize = 1920;
        MpsDecoder_DecodeFrame(d, kPayload, &bits, pcm.data(), 48000, &channels, &frameSize, 1);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.counters["audio_s_per_s"] =
        benchmark::Counter(1920.0 / 48000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    MpsDecoder_Close(&d);
}

void upmixReal(benchmark::State& state)
{
    upmixBlocks(state, 1);
}

void upmixComplex(benchmark::State& state)
{
    upmixBlocks(state, 0);
}

} // namespace

BENCHMARK(upmixReal)->Unit(benchmark::kMicrosecond);
BENCHMARK(upmixComplex)->Unit(benchmark::kMicrosecond);
BENCHMARK(upmixQmfInput)->Unit(benchmark::kMicrosecond);
BENCHMARK(layer2Surround)->Unit(benchmark::kMillisecond);
BENCHMARK(aacSurround)->Unit(benchmark::kMillisecond);
BENCHMARK(heAacSurroundUpmix)->Unit(benchmark::kMillisecond);
BENCHMARK(surroundBlocks)->Unit(benchmark::kMicrosecond);
