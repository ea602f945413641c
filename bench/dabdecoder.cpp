// The FIC and every packet sub-channel of the demo ensemble 11D: one iteration decodes the whole
// 24-second recording, so real time is 24 s / the time per iteration.

#include "dabdecoder/fic_decoder.h"
#include "dabdecoder/mot_decoder.h"
#include "dabdecoder/packet_decoder.h"
#include "support/eti.h"
#include "support/files.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr double kRecordingSeconds = 24.0;

struct Frames {
    std::vector<std::vector<std::uint8_t>> fic;
    std::vector<std::vector<std::uint8_t>> packets[3];
};

const int kPacketSubChannels[3] = {30, 31, 63};

const Frames& frames()
{
    static const Frames f = [] {
        Frames out;
        const test::eti::Recording recording(test::binPath("ensembles/11D.eti"));
        for (std::size_t i = 0; i < recording.size(); ++i) {
            const auto frame = recording.frame(i);
            out.fic.emplace_back(frame->fic.begin(), frame->fic.end());
            for (int k = 0; k < 3; ++k) {
                const auto bytes = frame->subChannel(kPacketSubChannels[k]);
                out.packets[k].emplace_back(bytes.begin(), bytes.end());
            }
        }
        return out;
    }();
    return f;
}

int feedMot(const std::uint8_t* data, std::uint32_t size, void* user)
{
    DABMOT_WLD_process(data, size, static_cast<DABMOT_WLD_Ctx*>(user));
    return 0;
}

int ignore(const std::uint8_t*, std::uint32_t, void*)
{
    return 0;
}
int ignoreObject(const std::uint8_t*, std::uint32_t, const DABMOT_WLD_Header*, void*)
{
    return 0;
}

void FicAndPacketSubChannels11D(benchmark::State& state)
{
    const Frames& f = frames();
    std::uint32_t size = 0;
    void* reserved[3];
    DAB_FicDecoderGetMemorySize(&size, &reserved[0], &reserved[1], &reserved[2]);
    auto memory = std::make_unique<std::uint8_t[]>(size);
    auto* fic = reinterpret_cast<FicDecoder*>(memory.get());
    std::vector<std::uint8_t> buffers[4] = {std::vector<std::uint8_t>(32708), std::vector<std::uint8_t>(32708),
                                            std::vector<std::uint8_t>(32708), std::vector<std::uint8_t>(32708)};
    std::vector<std::uint8_t> slides(512000), directory(65536);
    for (auto _ : state) {
        DAB_FicDecoderInit(fic);
        DABMOT_WLD_Ctx* slideshow = DABMOT_WLD_Create();
        DABMOT_WLD_Ctx* website = DABMOT_WLD_Create();
        DABMOT_WLD_Init(slides.data(), static_cast<std::uint32_t>(slides.size()), ignoreObject, nullptr,
                        kDabMotHeaderMode, slideshow);
        DABMOT_WLD_Init(directory.data(), static_cast<std::uint32_t>(directory.size()), ignoreObject, nullptr,
                        kDabMotDirectoryMode, website);
        DabPacketDecoder* decoders[3] = {DABPM_Create(), DABPM_Create(), DABPM_Create()};
        DABPM_OpenAddress(buffers[0].data(), 32708, feedMot, slideshow, 1, 0, 1, decoders[0]);
        DABPM_OpenAddress(buffers[1].data(), 32708, feedMot, website, 2, 0, 1, decoders[1]);
        DABPM_OpenAddress(buffers[2].data(), 32708, ignore, nullptr, 1000, 0, 1, decoders[1]);
        DABPM_OpenAddress(buffers[3].data(), 32708, ignore, nullptr, 77, 1, 1, decoders[2]);
        for (std::size_t i = 0; i < f.fic.size(); ++i) {
            DAB_FicDecoderPushFibs(fic, f.fic[i].data(), 3);
            FicServiceInfo service;
            for (int s = 0; s < DAB_FicDecoderGetNumServices(fic, 0); ++s)
                DAB_FicDecoderGetService(fic, 0, s, &service);
            for (int k = 0; k < 3; ++k) {
                auto length = static_cast<std::uint32_t>(f.packets[k][i].size());
                DABPM_Process(f.packets[k][i].data(), &length, decoders[k]);
            }
        }
        for (auto* d : decoders)
            DABPM_Free(d);
        DABMOT_WLD_Close(slideshow);
        DABMOT_WLD_Close(website);
    }
    state.counters["x_real_time"] =
        benchmark::Counter(kRecordingSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(FicAndPacketSubChannels11D)->Unit(benchmark::kMillisecond);

} // namespace
