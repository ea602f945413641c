#include <alsa/asoundlib.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/audio/wave_out.h"
#include "support/files.h"
#include "support/sandbox.h"

namespace {

using Platform::WaveOutDevice;

/// Points ALSA's default device at its file plugin over the null device, in the test's own HOME, so that
/// what the device is given can be read back. ALSA keeps the configuration it read, with the HOME of that
/// moment, for the whole process: the fixture drops it on both ends so that each test reads its own.
class WaveOutTest : public testing::Test {
protected:
    void SetUp() override
    {
        capture_ = test::homePath() / "capture.raw";
        std::ofstream(test::homePath() / ".asoundrc")
            << "pcm.!default { type file slave.pcm \"null\" file \"" << capture_.string() << "\" format \"raw\" }\n";
        snd_config_update_free_global();
    }
    void TearDown() override { snd_config_update_free_global(); }

    std::vector<std::int16_t> captured() const
    {
        const test::Bytes bytes = test::readFile(capture_);
        std::vector<std::int16_t> samples(bytes.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        return samples;
    }

    struct Done {
        std::mutex mutex;
        std::vector<int> ids;
        void operator()(int id)
        {
            const std::lock_guard lock(mutex);
            ids.push_back(id);
        }
        std::size_t count()
        {
            const std::lock_guard lock(mutex);
            return ids.size();
        }
    };

    static void waitFor(Done& done, std::size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (done.count() < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::filesystem::path capture_;
};

TEST_F(WaveOutTest, PlaysStereoBlocksInOrderAndReportsEachDone)
{
    Done done;
    WaveOutDevice device;
    ASSERT_EQ(device.open(WaveOutDevice::kDefaultDevice, 2, 48000, 16, [&](int id) { done(id); }), 0);
    std::vector<std::int16_t> all;
    for (int block = 0; block < 4; ++block) {
        std::vector<std::int16_t> samples(2 * 1152);
        std::iota(samples.begin(), samples.end(), static_cast<std::int16_t>(block * 3000 - 6000));
        all.insert(all.end(), samples.begin(), samples.end());
        ASSERT_TRUE(device.write(block, samples));
    }
    waitFor(done, 4);
    device.close();
    EXPECT_THAT(done.ids, testing::ElementsAre(0, 1, 2, 3));
    EXPECT_EQ(captured(), all);
}

TEST_F(WaveOutTest, SixChannelsAreReorderedToTheAlsaLayout)
{
    Done done;
    WaveOutDevice device;
    ASSERT_EQ(device.open(WaveOutDevice::kDefaultDevice, 6, 48000, 16, [&](int id) { done(id); }), 0);
    // Front left, front right, centre, LFE, back left, back right, twice.
    const std::vector<std::int16_t> block{1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(device.write(7, block));
    waitFor(done, 1);
    device.close();
    EXPECT_THAT(captured(), testing::ElementsAre(1, 2, 5, 6, 3, 4, 11, 12, 15, 16, 13, 14));
}

TEST_F(WaveOutTest, ResetAndCloseReportEveryBlockAndRefuseLaterWrites)
{
    Done done;
    WaveOutDevice device;
    ASSERT_EQ(device.open(WaveOutDevice::kDefaultDevice, 1, 24000, 16, [&](int id) { done(id); }), 0);
    const std::vector<std::int16_t> samples(24000, 100);
    for (int block = 0; block < 16; ++block)
        ASSERT_TRUE(device.write(block, samples));
    device.reset();
    device.close();
    EXPECT_EQ(done.count(), 16u);
    EXPECT_FALSE(device.isOpen());
    EXPECT_FALSE(device.write(99, samples));
}

TEST_F(WaveOutTest, RefusesWhatTheDeviceCannotTake)
{
    WaveOutDevice device;
    EXPECT_LT(device.open(WaveOutDevice::kDefaultDevice, 2, 48000, 24, nullptr), 0);
    EXPECT_LT(device.open(1000, 2, 48000, 16, nullptr), 0);
    EXPECT_FALSE(device.isOpen());
}

} // namespace
