// The DAB audio service playing and recording an HE-AAC v2 station: sub-channel packets of one logical frame
// through synchronisation, decoding, PAD and a WAV recording into an audio sink that keeps the frames.
// "core_percent" is the processor time per second of audio, "max_rss_MB" the peak resident memory.

#include <QCoreApplication>
#include <QDir>

#include <sys/resource.h>

#include <cstdint>
#include <deque>

#include <benchmark/benchmark.h>

#include "common/audio/audio_frame.h"
#include "common/settings/settings.h"
#include "services/audio/service_audio.h"
#include "support/files.h"
#include "support/sandbox.h"

namespace {

constexpr int kSubchannelIndex = 5; // 40 kbit/s
constexpr double kFileSeconds = 4.8;

// Holds the last second of frames, as the output queue of the audio system would.
struct QueueSink : ZTV::AudioSink {
    std::deque<ZTV::AudioFrame> queue;
    bool setup(const ZTV::AudioStreamConfig&) override { return true; }
    void pushFrame(const ZTV::AudioFrame& frame) override
    {
        queue.push_back(frame);
        if (queue.size() > 50)
            queue.pop_front();
    }
    void resetStreamBuffer() override { queue.clear(); }
};

double maxRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One program-wide set-up: benchmark runs the function more than once.
struct Station {
    Station()
    {
        settings = ZTV::Settings::instance();
        settings->setAudioRecordingDirectory(QString::fromStdString((test::homePath() / "rec").string()));
        settings->setAudioRecordingFormat(ZTV::AudioDabPlus, 1);
        settings->setIsAudioRecording(true);
        ZTV::AudioSink::setGlobal(&sink);
        ZTV::ServiceInfo info;
        info.label = QStringLiteral("Bench");
        service = new ZTV::ServiceAudioDAB(info, kSubchannelIndex, false, true);
        service->play();
    }

    int argc = 1;
    char name[12] = "bench_audio";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    test::Sandbox sandbox;
    ZTV::Settings* settings = nullptr;
    QueueSink sink;
    ZTV::ServiceAudioDAB* service = nullptr;
    const test::Bytes input = test::readFile(test::dataPath("audio/dabplus-ps-48k-stereo-40.sub"));
};

void PlayAndRecordHeAacV2(benchmark::State& state)
{
    static Station station;
    const int packet = 24 * kSubchannelIndex;
    for (auto _ : state) {
        for (std::size_t at = 0; at + packet <= station.input.size(); at += packet)
            station.service->newPacket(station.input.data() + at, packet);
    }
    state.counters["core_percent"] = benchmark::Counter(
        kFileSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["max_rss_MB"] = maxRssMegabytes();
}

} // namespace

BENCHMARK(PlayAndRecordHeAacV2)->Unit(benchmark::kMillisecond)->UseRealTime();
