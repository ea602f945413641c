#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "eti_frame.h"
#include "eti_writer.h"
#include "rtkdab.h"
#include "support/eti.h"
#include "support/files.h"
#include "support/sandbox.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr int k5C = 178352;
constexpr int k11D = 222064;
constexpr int k12A = 223936;

struct Delivery {
    char kind; // 'F' FIC, 'M' stream, 'P' packet
    int subChId;
    Bytes data;
    Clock::time_point when;
};

std::mutex deliveriesMutex;
std::condition_variable deliveriesChanged;
std::vector<Delivery> deliveries;

void record(char kind, int subChId, const unsigned char* data, int length)
{
    const std::lock_guard lock(deliveriesMutex);
    deliveries.push_back({kind, subChId, Bytes(data, data + length), Clock::now()});
    deliveriesChanged.notify_all();
}

void onFic(const unsigned char* data, int length, int)
{
    record('F', -1, data, length);
}
void onMsc(const unsigned char* data, int length, int subChId)
{
    record('M', subChId & 0xFF, data, length);
}
void onPacket(const unsigned char* data, int length, int, int subChId)
{
    record('P', subChId & 0xFF, data, length);
}

/// The first `count` deliveries of one kind, waiting up to `limit` for them.
std::vector<Delivery> waitFor(char kind, std::size_t count, std::chrono::milliseconds limit = 3000ms)
{
    std::unique_lock lock(deliveriesMutex);
    std::vector<Delivery> found;
    deliveriesChanged.wait_for(lock, limit, [&] {
        found.clear();
        for (const Delivery& delivery : deliveries)
            if (delivery.kind == kind)
                found.push_back(delivery);
        return found.size() >= count;
    });
    return found;
}

void clearDeliveries()
{
    const std::lock_guard lock(deliveriesMutex);
    deliveries.clear();
}

/// A synthetic recording: frame n has a FIC tagged n and sub-channels 3 (stream, 24 bytes) and 9
/// (packet, 48 bytes) filled with n.
Bytes taggedFrame(int n)
{
    return test::makeEtiFrame(
        n, test::makeTaggedFic(static_cast<std::uint8_t>(n)),
        {{3, Bytes(24, static_cast<std::uint8_t>(n))}, {9, Bytes(48, static_cast<std::uint8_t>(0x80 | n))}});
}

Bytes join(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<int> ficTags(const std::vector<Delivery>& fics)
{
    std::vector<int> tags;
    for (const Delivery& fic : fics)
        tags.push_back(fic.data.at(0));
    return tags;
}

class StickTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = test::homePath() / "ensembles";
        fs::create_directories(folder_);
        ::setenv("ZTV_ENSEMBLES", folder_.c_str(), 1);
        clearDeliveries();
        ASSERT_EQ(RTDAB_SetFICCallBack(onFic), RTDAB_SUCCESS);
        ASSERT_EQ(RTDAB_SetMSCCallBack(onMsc), RTDAB_SUCCESS);
        ASSERT_EQ(RTDAB_SetPacketCallBack(onPacket), RTDAB_SUCCESS);
        ASSERT_EQ(RTDAB_SetStreamDataCallBack(nullptr), RTDAB_SUCCESS);
        ASSERT_EQ(RTDAB_OpenDevice(), RTDAB_SUCCESS);
        ASSERT_EQ(RTDAB_Start(), RTDAB_SUCCESS);
    }

    void TearDown() override
    {
        EXPECT_EQ(RTDAB_Stop(), RTDAB_SUCCESS);
        EXPECT_EQ(RTDAB_CloseDevice(), RTDAB_SUCCESS);
    }

    void addBoth()
    {
        ASSERT_EQ(RTDAB_AddServiceCom(RTDAB_STREAM_MODE, 3, 0, 1, 0, 2, 6, 0, 2), RTDAB_SUCCESS);
        ASSERT_EQ(RTDAB_AddServiceCom(RTDAB_PACKET_MODE, 9, 6, 1, 0, 2, 12, 1, 2), RTDAB_SUCCESS);
        ASSERT_EQ(RTDAB_AddServiceCom(RTDAB_PACKET_MODE, 9, 6, 1, 0, 2, 12, 2, 2), RTDAB_SUCCESS);
    }

    fs::path folder_;
};

TEST(EtiFrame, CrcAndLayoutMatchTheStandardsExample)
{
    const std::string check = "123456789";
    EXPECT_EQ(rtkdab::etiCrc(std::span(reinterpret_cast<const std::uint8_t*>(check.data()), check.size())), 0xD64E);

    Bytes emptyFib(32, 0);
    emptyFib[0] = 0xFF;
    emptyFib[30] = 0xA8;
    emptyFib[31] = 0xA8;
    const Bytes frame = test::makeEtiFrame(0, join({emptyFib, emptyFib, emptyFib}), {{1, Bytes(288, 0)}});
    // The header of EN 300 799's example, but for the protection byte the writer fixes at 2-A.
    EXPECT_THAT(Bytes(frame.begin(), frame.begin() + 8),
                testing::ElementsAre(0xFF, 0x07, 0x3A, 0xB6, 0x00, 0x81, 0x08, 0x62));
    EXPECT_EQ(frame[400], 0xB6);
    EXPECT_EQ(frame[401], 0x89);

    const auto parsed = rtkdab::parseEtiFrame(frame);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->fic.size(), 96u);
    ASSERT_EQ(parsed->subchannels.size(), 1u);
    EXPECT_EQ(parsed->subchannels[0].id, 1);
    EXPECT_EQ(parsed->subchannels[0].data.data() - frame.data(), 112);

    for (const std::size_t damaged : {std::size_t{2}, std::size_t{9}, std::size_t{200}, std::size_t{401}}) {
        Bytes broken = frame;
        broken[damaged] ^= 0x10;
        EXPECT_FALSE(rtkdab::parseEtiFrame(broken)) << "byte " << damaged;
    }
}

TEST_F(StickTest, PlaysTheDemoRecordingFrameByFrameInRealTime)
{
    ::setenv("ZTV_ENSEMBLES", test::binPath("ensembles").c_str(), 1);
    const test::eti::Recording recording(test::binPath("ensembles/5C.eti"));
    ASSERT_EQ(RTDAB_SetFreqAndBW(k5C, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
    // Sub-channel 4 of 5C: UEP 3, 160 kbit/s.
    ASSERT_EQ(RTDAB_AddServiceCom(RTDAB_STREAM_MODE, 4, 198, 0, 40, 0, 116, 0, 2), RTDAB_SUCCESS);
    ASSERT_EQ(RTDAB_AddServiceCom(RTDAB_STREAM_MODE, 4, 198, 0, 40, 0, 116, 0, 2), RTDAB_ALREADY_SELECTED);

    const auto fics = waitFor('F', 50);
    const auto mscs = waitFor('M', 45);
    ASSERT_GE(fics.size(), 50u);
    ASSERT_GE(mscs.size(), 45u);
    const double period = std::chrono::duration<double, std::milli>(fics[49].when - fics[0].when).count() / 49;
    EXPECT_NEAR(period, 24.0, 1.5);
    for (std::size_t i = 1; i < 50; ++i) {
        const auto gap = std::chrono::duration<double, std::milli>(fics[i].when - fics[i - 1].when).count();
        EXPECT_LT(gap, 120.0) << "frame " << i;
    }

    // Every FIC is one frame's three FIBs, and the stream data are one logical frame of that frame's
    // sub-channel, from the first frame of the recording on.
    // The component may be added a frame or two after the tuning.
    std::size_t added = 0;
    while (added < 3 && !std::ranges::equal(mscs[0].data, recording.frame(added)->subChannel(4)))
        ++added;
    ASSERT_LT(added, 3u);
    for (std::size_t i = 0; i < 45; ++i) {
        EXPECT_TRUE(std::ranges::equal(fics[i].data, recording.frame(i)->fic)) << "frame " << i;
        EXPECT_TRUE(std::ranges::equal(mscs[i].data, recording.frame(added + i)->subChannel(4))) << "frame " << i;
        EXPECT_EQ(mscs[i].data.size(), 480u);
        EXPECT_EQ(mscs[i].subChId, 4);
    }
    int locked = -1;
    int quality = -1;
    EXPECT_EQ(RTDAB_GetSignalLock(&locked), RTDAB_SUCCESS);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(RTDAB_GetSignalQuality(&quality), RTDAB_SUCCESS);
    EXPECT_GT(quality, 0);
}

TEST_F(StickTest, LoopsAtTheEndAndSkipsDamagedFrames)
{
    std::vector<Bytes> frames;
    for (int n = 0; n < 6; ++n)
        frames.push_back(taggedFrame(n));
    frames[2][150] ^= 0xFF;                               // a broken MST CRC
    frames[4][6] ^= 0x04;                                 // a broken frame length
    frames.insert(frames.begin() + 4, Bytes(1000, 0x07)); // bytes that are no frame
    test::writeFile(folder_ / "12A.eti", join(frames));

    ASSERT_EQ(RTDAB_SetFreqAndBW(k12A, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
    const auto fics = waitFor('F', 12);
    ASSERT_GE(fics.size(), 12u);
    const std::vector<int> tags = ficTags(fics);
    const auto start = std::find(tags.begin(), tags.end(), 0);
    ASSERT_LT(start - tags.begin(), 4);
    EXPECT_THAT(std::vector<int>(start, start + 8), testing::ElementsAre(0, 1, 3, 5, 0, 1, 3, 5));
}

TEST_F(StickTest, DeliversAddedSubchannelsOnceEachAndForgetsThemOnTuning)
{
    std::vector<Bytes> frames;
    for (int n = 0; n < 10; ++n)
        frames.push_back(taggedFrame(n));
    test::writeFile(folder_ / "12A.eti", join(frames));
    test::writeFile(folder_ / "11D.eti", join(frames));

    ASSERT_EQ(RTDAB_SetFreqAndBW(k12A, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
    addBoth();
    const auto packets = waitFor('P', 5);
    const auto streams = waitFor('M', 5);
    ASSERT_EQ(RTDAB_SetFreqAndBW(k11D, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
    const auto afterTuning = Clock::now();
    {
        const std::lock_guard lock(deliveriesMutex);
        for (const Delivery& delivery : deliveries) {
            if (delivery.kind == 'P') {
                EXPECT_EQ(delivery.data, Bytes(48, static_cast<std::uint8_t>(0x80 | (delivery.data[0] & 0x7F))));
            }
            if (delivery.kind == 'M') {
                EXPECT_EQ(delivery.data, Bytes(24, delivery.data[0]));
            }
        }
        // Two addresses on one sub-channel still give one call per frame.
        int packetCalls = 0;
        int ficCalls = 0;
        for (const Delivery& delivery : deliveries) {
            packetCalls += delivery.kind == 'P';
            ficCalls += delivery.kind == 'F';
        }
        EXPECT_LE(packetCalls, ficCalls);
    }
    ASSERT_GE(packets.size(), 5u);
    ASSERT_GE(streams.size(), 5u);
    EXPECT_EQ(packets[0].subChId, 9);
    EXPECT_EQ(streams[0].subChId, 3);

    // After tuning, the FIC of the new channel comes, but no sub-channel until one is added again.
    waitFor('F', 30);
    const std::lock_guard lock(deliveriesMutex);
    for (const Delivery& delivery : deliveries)
        if (delivery.when > afterTuning) {
            EXPECT_EQ(delivery.kind, 'F');
        }
}

TEST_F(StickTest, ChannelsWithoutRecordingAreEmpty)
{
    test::writeFile(folder_ / "12A.eti", Bytes(20000, 'x'));
    testing::internal::CaptureStderr();
    ASSERT_EQ(RTDAB_SetFreqAndBW(k12A, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
    EXPECT_THAT(errors, testing::HasSubstr("12A.eti"));

    for (const int frequency : {k12A, k11D}) {
        ASSERT_EQ(RTDAB_SetFreqAndBW(frequency, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
        std::this_thread::sleep_for(150ms);
        int locked = -1;
        EXPECT_EQ(RTDAB_GetSignalLock(&locked), RTDAB_SUCCESS);
        EXPECT_EQ(locked, 0);
    }
    EXPECT_TRUE(waitFor('F', 1, 100ms).empty());
    EXPECT_EQ(RTDAB_SetFreqAndBW(100000, RTDAB_BANDWIDTH_DAB), RTDAB_FAILED);
    int model = 0;
    ::unsetenv("ZTV_STICK_MODEL");
    EXPECT_EQ(RTDAB_GetModelCode(&model), RTDAB_FAILED);
    ::setenv("ZTV_STICK_MODEL", "2000", 1);
    EXPECT_EQ(RTDAB_GetModelCode(&model), RTDAB_SUCCESS);
    EXPECT_EQ(model, 2000);
}

TEST_F(StickTest, APulledOutStickDeliversNothingUntilItIsBack)
{
    test::writeFile(folder_ / "12A.eti", join({taggedFrame(0), taggedFrame(1), taggedFrame(2)}));
    const fs::path marker = test::homePath() / "pulled-out";
    ::setenv("ZTV_STICK_REMOVED", marker.c_str(), 1);
    ASSERT_EQ(RTDAB_SetFreqAndBW(k12A, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
    ASSERT_FALSE(waitFor('F', 1).empty());

    test::writeFile(marker, Bytes{});
    std::this_thread::sleep_for(100ms);
    clearDeliveries();
    EXPECT_TRUE(waitFor('F', 1, 300ms).empty());
    int locked = -1;
    EXPECT_EQ(RTDAB_GetSignalLock(&locked), RTDAB_FAILED);
    EXPECT_EQ(RTDAB_SetFreqAndBW(k12A, RTDAB_BANDWIDTH_DAB), RTDAB_FAILED);
    // What the receiver does on a lost stick: close, then try to open again until it is back.
    EXPECT_EQ(RTDAB_Stop(), RTDAB_SUCCESS);
    EXPECT_EQ(RTDAB_CloseDevice(), RTDAB_SUCCESS);
    EXPECT_EQ(RTDAB_OpenDevice(), RTDAB_FAILED);

    fs::remove(marker);
    ASSERT_EQ(RTDAB_OpenDevice(), RTDAB_SUCCESS);
    ASSERT_EQ(RTDAB_Start(), RTDAB_SUCCESS);
    ASSERT_EQ(RTDAB_SetFreqAndBW(k12A, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
    EXPECT_FALSE(waitFor('F', 1).empty());
    EXPECT_EQ(RTDAB_GetSignalLock(&locked), RTDAB_SUCCESS);
    ::unsetenv("ZTV_STICK_REMOVED");
}

TEST_F(StickTest, ReadsANamedPipeAsItComes)
{
    const fs::path pipe = folder_ / "11D.eti";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(RTDAB_SetFreqAndBW(k11D, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
    std::this_thread::sleep_for(100ms);
    int locked = -1;
    EXPECT_EQ(RTDAB_GetSignalLock(&locked), RTDAB_SUCCESS);
    EXPECT_EQ(locked, 0) << "a pipe without writer is silent";

    const int writer = ::open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    Bytes bytes = join({taggedFrame(7), taggedFrame(8)});
    const Bytes third = taggedFrame(9);
    // The third frame comes in two pieces, with garbage ahead of it.
    bytes.insert(bytes.end(), 100, 0x42);
    bytes.insert(bytes.end(), third.begin(), third.begin() + 3000);
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_THAT(ficTags(waitFor('F', 2)), testing::ElementsAre(7, 8));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(waitFor('F', 3, 10ms).size(), 2u);
    ASSERT_EQ(::write(writer, third.data() + 3000, third.size() - 3000), static_cast<ssize_t>(third.size() - 3000));
    EXPECT_THAT(ficTags(waitFor('F', 3)), testing::ElementsAre(7, 8, 9));
    EXPECT_EQ(RTDAB_GetSignalLock(&locked), RTDAB_SUCCESS);
    EXPECT_EQ(locked, 1);
    ::close(writer);
}

/// A writer end of a named pipe that never blocks, as a tuner's program that must not fall behind: a
/// write that finds the pipe full or closed fails. SIGPIPE is ignored meanwhile, so that a closed pipe
/// shows as EPIPE.
class PipeWriter {
public:
    explicit PipeWriter(const fs::path& pipe) : fd_(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK))
    {
        previous_ = std::signal(SIGPIPE, SIG_IGN);
    }
    ~PipeWriter()
    {
        if (fd_ >= 0)
            ::close(fd_);
        std::signal(SIGPIPE, previous_);
    }
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    /// Writes the frames with the given tags one per 24 ms, as they come on air; the errno of the first
    /// write that failed, 0 when all went through whole.
    int writeFrames(int first, int count) const
    {
        auto deadline = Clock::now();
        for (int n = first; n < first + count; ++n) {
            const Bytes frame = taggedFrame(n);
            errno = 0;
            if (::write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
                return errno != 0 ? errno : EAGAIN; // a part of the frame went through
            deadline += 24ms;
            std::this_thread::sleep_until(deadline);
        }
        return 0;
    }

private:
    int fd_;
    void (*previous_)(int) = SIG_DFL;
};

TEST_F(StickTest, KeepsANamedPipeOpenAndDrainedWhileAnotherChannelIsTuned)
{
    const fs::path pipe = folder_ / "11D.eti";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    test::writeFile(folder_ / "12A.eti", join({taggedFrame(100), taggedFrame(101)}));
    ASSERT_EQ(RTDAB_SetFreqAndBW(k11D, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
    const PipeWriter writer(pipe);
    ASSERT_TRUE(writer.isOpen());
    ASSERT_EQ(writer.writeFrames(1, 3), 0);
    EXPECT_THAT(ficTags(waitFor('F', 3)), testing::ElementsAre(1, 2, 3));

    // Another channel plays while the writer goes on: more than the pipe holds, none of it delivered.
    ASSERT_EQ(RTDAB_SetFreqAndBW(k12A, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
    clearDeliveries();
    const int error = writer.writeFrames(10, 30);
    EXPECT_EQ(error, 0) << std::strerror(error);
    for (const int tag : ficTags(waitFor('F', 5)))
        EXPECT_GE(tag, 100);

    // Back on the pipe's channel, it plays from what arrives now.
    ASSERT_EQ(RTDAB_SetFreqAndBW(k11D, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
    clearDeliveries();
    ASSERT_EQ(writer.writeFrames(50, 3), 0);
    EXPECT_THAT(ficTags(waitFor('F', 3)), testing::ElementsAre(50, 51, 52));

    // Closing the stick, as the receiver does to recover it, keeps the pipe too; what was written while it
    // was closed is dropped at the tuning.
    ASSERT_EQ(RTDAB_Stop(), RTDAB_SUCCESS);
    ASSERT_EQ(RTDAB_CloseDevice(), RTDAB_SUCCESS);
    EXPECT_EQ(writer.writeFrames(60, 2), 0);
    ASSERT_EQ(RTDAB_OpenDevice(), RTDAB_SUCCESS);
    ASSERT_EQ(RTDAB_Start(), RTDAB_SUCCESS);
    ASSERT_EQ(RTDAB_SetFreqAndBW(k11D, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
    clearDeliveries();
    ASSERT_EQ(writer.writeFrames(70, 2), 0);
    EXPECT_THAT(ficTags(waitFor('F', 2)), testing::ElementsAre(70, 71));
}

TEST(StickLifeCycle, StopJoinsAndNothingFollows)
{
    ::setenv("ZTV_ENSEMBLES", test::binPath("ensembles").c_str(), 1);
    clearDeliveries();
    EXPECT_EQ(RTDAB_Start(), RTDAB_FAILED) << "not open";
    RTDAB_SetFICCallBack(onFic);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(RTDAB_OpenDevice(), RTDAB_SUCCESS);
        ASSERT_EQ(RTDAB_Start(), RTDAB_SUCCESS);
        ASSERT_EQ(RTDAB_SetFreqAndBW(k11D, RTDAB_BANDWIDTH_DAB), RTDAB_SUCCESS);
        ASSERT_FALSE(waitFor('F', 2).empty());
        ASSERT_EQ(RTDAB_Stop(), RTDAB_SUCCESS);
        const std::size_t count = waitFor('F', 0).size();
        std::this_thread::sleep_for(60ms);
        EXPECT_EQ(waitFor('F', 0).size(), count);
        ASSERT_EQ(RTDAB_CloseDevice(), RTDAB_SUCCESS);
        EXPECT_EQ(RTDAB_CloseDevice(), RTDAB_SUCCESS);
        int locked = 0;
        EXPECT_EQ(RTDAB_GetSignalLock(&locked), RTDAB_FAILED);
    }
}

} // namespace
