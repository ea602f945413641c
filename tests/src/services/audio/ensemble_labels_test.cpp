#include <QRecursiveMutex>
#include <QStringList>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/settings/settings.h"
#include "services/audio/dab_audio_decoder.h"
#include "support/eti.h"
#include "support/files.h"
#include "support/sandbox.h"

namespace {

struct Discard : ZTV::DabAudioDecoder::Listener {
    bool recordsRaw() const override { return false; }
    void rawBytes(const QByteArray&) override {}
    bool frameDecoded(const ZTV::AudioFrame&, bool) override { return true; }
};

// An X-PAD data service: counts the data groups of its application type.
struct Child : ZTV::PadClient {
    int type = 0;
    int groups = 0;
    int references = 0;
    void padDataGroup(const std::uint8_t*, int length) override { groups += length > 0 ? 1 : 0; }
    int padApplicationType() const override { return type; }
    QString padShortName() const override { return QStringLiteral("slideshow"); }
    void padAddRef() override { ++references; }
    void padRelease() override { --references; }
};

} // namespace

// Every audio component of the 5C recording: its dynamic labels, DL Plus items and X-PAD slides as the
// ensemble's ground truth lists them.
TEST(EnsembleLabels, EveryAudioComponentOf5C)
{
    test::Sandbox sandbox;
    ZTV::Settings::instance();
    std::ifstream in(test::dataPath("ensembles/5C.json"));
    const nlohmann::json truth = nlohmann::json::parse(in);
    const test::eti::Recording recording(test::binPath("ensembles/5C.eti"));
    int checked = 0;
    for (const auto& service : truth["services"]) {
        for (const auto& component : service["components"]) {
            if (component["transport"] != "audio")
                continue;
            const std::string name = service["label"].get<std::string>();
            const int n = component["bitrate"].get<int>() / 8;
            const std::vector<std::uint8_t> bytes = recording.subChannelBytes(component["subchannel"].get<int>());
            QRecursiveMutex mutex;
            ZTV::DabAudioDecoder decoder(mutex);
            QStringList labels;
            QStringList nowPlaying;
            decoder.pad().setCallbacks(
                [&](const QString& label) { labels << label; },
                [&](const QString& artist, const QString& title) { nowPlaying << artist + QLatin1Char('|') + title; });
            Child child;
            if (component.contains("xpad_application_type"))
                child.type = component["xpad_application_type"].get<int>();
            decoder.setChildRegistration([&child](ZTV::PadHandler& pad) {
                if (child.type != 0)
                    pad.registerPadApplication(&child, false);
            });
            ASSERT_TRUE(decoder.openDecoder(n, false, true, -1)) << name;
            Discard sink;
            const std::size_t frame = static_cast<std::size_t>(24 * n);
            for (int loop = 0; loop < 2; ++loop) {
                for (std::size_t at = 0; at + frame <= bytes.size(); at += frame)
                    decoder.decodePacket(bytes.data() + at, static_cast<int>(frame), sink);
            }
            for (const auto& label : component["dynamic_labels"]) {
                const QString text = QString::fromStdString(label["text"].get<std::string>());
                EXPECT_TRUE(labels.contains(text)) << name << ": " << text.toStdString();
                if (!label.contains("dl_plus"))
                    continue;
                QString artist;
                QString title;
                for (const auto& tag : label["dl_plus"]["tags"]) {
                    if (tag["content_type"] == 4)
                        artist = QString::fromStdString(tag["text"].get<std::string>());
                    if (tag["content_type"] == 1)
                        title = QString::fromStdString(tag["text"].get<std::string>());
                }
                EXPECT_TRUE(nowPlaying.contains(artist + QLatin1Char('|') + title))
                    << name << ": " << (artist + QLatin1Char('|') + title).toStdString();
            }
            if (component.contains("slides")) {
                EXPECT_GE(child.groups, static_cast<int>(component["slides"].size())) << name;
            }
            decoder.closeDecoder();
            EXPECT_EQ(child.references, 0) << name;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 5);
    ZTV::Settings::destroyInstance();
}
