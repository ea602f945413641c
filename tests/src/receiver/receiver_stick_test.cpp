#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "receiver/channel_grid.h"
#include "receiver_fixture.h"
#include "support/eti.h"
#include "support/files.h"

namespace {

using namespace ZTV;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int k5A = 2;
constexpr int k11D = 4;
constexpr int k12A = 8;

/// An ensembles folder of the test's own; the demo recordings are linked into it.
fs::path ensemblesFolder()
{
    const fs::path folder = fs::path(QDir::homePath().toStdString()) / "ensembles";
    fs::create_directories(folder);
    for (const char* name : {"5C.eti", "11D.eti"})
        if (!fs::exists(folder / name))
            fs::create_symlink(test::binPath(std::string("ensembles/") + name), folder / name);
    return folder;
}

std::uint16_t word(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

/// 11D with a broken FIB in every second frame; the frames themselves stay valid.
std::vector<std::uint8_t> weakerCopyOf11D()
{
    std::vector<std::uint8_t> bytes = test::readFile(test::binPath("ensembles/11D.eti"));
    for (std::size_t start = 0; start + test::eti::kFrameBytes <= bytes.size(); start += 2 * test::eti::kFrameBytes) {
        const std::size_t streams = bytes[start + 5] & 0x7F;
        const std::size_t words = word(bytes, start + 6) & 0x07FF;
        const std::size_t mst = start + 12 + 4 * streams;
        const std::size_t end = start + 8 + 4 * words;
        bytes[mst + 40] ^= 0x5A; // inside the second FIB
        const std::uint16_t crc = test::eti::crc16(std::span(bytes).subspan(mst, end - mst));
        bytes[end] = static_cast<std::uint8_t>(crc >> 8);
        bytes[end + 1] = static_cast<std::uint8_t>(crc);
    }
    return bytes;
}

TEST(ReceiverStick, AServiceOnTwoChannelsStaysOnTheCleanerOne)
{
    const fs::path folder = ensemblesFolder();
    test::writeFile(folder / "5A.eti", weakerCopyOf11D());
    ::setenv("ZTV_ENSEMBLES", folder.c_str(), 1);
    std::string scanned;
    {
        test::ReceiverRun run;
        ::setenv("ZTV_ENSEMBLES", folder.c_str(), 1);
        ASSERT_TRUE(run.receiver().init(&run.settings()));
        ASSERT_TRUE(run.drive([&] { return !run.receiver().isScanning(); }, 60000,
                              [&] {
                                  const int key = run.receiver().currentEnsembleKey();
                                  return run.receiver().isScanning() && key != 0 && key != k5A && key != k11D;
                              }));
        const QVector<Ensemble> ensembles = run.receiver().ensembles();
        std::vector<int> keys;
        int services11D = 0;
        for (const Ensemble& ensemble : ensembles) {
            keys.push_back(ensemble.channelIndex);
            if (ensemble.ensembleId == 0xC11D)
                services11D += static_cast<int>(ensemble.services.size());
        }
        EXPECT_THAT(keys, testing::ElementsAre(0, k11D));
        EXPECT_EQ(services11D, 7);
        EXPECT_TRUE(run.receiver().containsDuplicateService(0xC11D, 0xC6B1));
        scanned = test::describe(ensembles);
    }
    test::ReceiverRun restarted;
    ::setenv("ZTV_ENSEMBLES", folder.c_str(), 1);
    ASSERT_TRUE(restarted.receiver().init(&restarted.settings()));
    EXPECT_TRUE(restarted.questions.isEmpty());
    EXPECT_EQ(test::describe(restarted.receiver().ensembles()), scanned);
}

TEST(ReceiverStick, EveryTuningStartsTheFicDecoderAfresh)
{
    // The weak 11D counts a FIB error every second frame, since its decoder was made.
    const fs::path folder = fs::path(QDir::homePath().toStdString()) / "weak";
    fs::create_directories(folder);
    test::writeFile(folder / "11D.eti", weakerCopyOf11D());
    test::seedDatabase(k11D);
    test::ReceiverRun run;
    ::setenv("ZTV_ENSEMBLES", folder.c_str(), 1);
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    const auto errors = [&] { return run.receiver().ensembles().value(0).fibErrorCount; };
    const auto settle = [&] {
        int saves = -1;
        auto since = std::chrono::steady_clock::now();
        return run.drive(
            [&] {
                if (run.receiver().databaseSaveCount() != saves) {
                    saves = run.receiver().databaseSaveCount();
                    since = std::chrono::steady_clock::now();
                }
                return errors() >= 30 && std::chrono::steady_clock::now() - since > 1500ms;
            },
            15000);
    };

    // Choosing a service of the ensemble already tuned tunes it again at the next step. The fresh decoder
    // knows little at first, which must not change the stored ensemble.
    ASSERT_TRUE(settle());
    const std::string settled = test::describe(run.receiver().ensembles());
    const int saves = run.receiver().databaseSaveCount();
    int before = errors();
    run.receiver().rtkEnableServiceComponents({{k11D, 0, -1}});
    int differing = 0;
    run.drive(
        [&] {
            differing += test::describe(run.receiver().ensembles()) != settled ? 1 : 0;
            return false;
        },
        500);
    EXPECT_LT(errors(), before / 2);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(run.receiver().databaseSaveCount(), saves);

    // A scan that keeps the services tunes each channel again; the empty ones pass quickly.
    ASSERT_TRUE(run.drive([&] { return errors() >= 30; }, 10000)) << errors();
    before = errors();
    run.receiver().rescan(true, false);
    ASSERT_TRUE(run.drive(
        [&] {
            return run.receiver().isScanning() && run.receiver().currentEnsembleKey() == k11D &&
                   run.receiver().stickState() == StickState::Running;
        },
        20000, [&] { return run.receiver().currentEnsembleKey() != k11D; }));
    run.driveFor(300); // the decoder is made by the first FIC on the channel
    EXPECT_LT(errors(), before / 2);
}

TEST(ReceiverStick, AnEmptyChannelNeverResetsTheStick)
{
    const fs::path folder = ensemblesFolder();
    test::seedDatabase(k12A);
    test::ReceiverRun run;
    ::setenv("ZTV_ENSEMBLES", folder.c_str(), 1);
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    ASSERT_TRUE(run.drive([&] { return run.receiver().stickState() == StickState::Running; }, 2000));
    // Without lock the receiver waits; a minute of stick time passes in a moment.
    bool reopened = false;
    run.drive([&] { return false; }, 1500,
              [&] {
                  reopened = reopened || run.receiver().stickState() == StickState::Open;
                  return true;
              });
    EXPECT_FALSE(reopened);
    EXPECT_FALSE(run.receiver().signalPresent());
}

TEST(ReceiverStick, UsbReceptionOffLeavesTheStickAlone)
{
    test::ReceiverRun run;
    run.settings().parseCommandLine(
        {QStringLiteral("zentavio"), QStringLiteral("-o"), QStringLiteral("USB_RECEPTION"), QStringLiteral("0")});
    ASSERT_EQ(run.settings().isOptionEnabled(5), 0);
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    EXPECT_TRUE(run.questions.isEmpty());
    run.receiver().rtkEnableServiceComponents({{0, 1, -1}});
    run.driveFor(200);
    EXPECT_EQ(run.receiver().stickState(), StickState::Idle);
    EXPECT_TRUE(run.receiver().ensembles().isEmpty());
}

/// Feeds a named pipe with the frames of a recording in real time, with a pause when asked.
class PipeFeeder {
public:
    PipeFeeder(const fs::path& pipe, const fs::path& recording)
        : pipe_(pipe), bytes_(test::readFile(recording)), thread_([this] { run(); })
    {
    }
    ~PipeFeeder()
    {
        stop_ = true;
        thread_.join();
    }
    std::atomic<bool> paused{false};
    /// Writes that found the pipe without its reader.
    std::atomic<int> brokenPipes{0};

private:
    void run()
    {
        int fd = -1;
        std::size_t frame = 0;
        auto deadline = std::chrono::steady_clock::now();
        while (!stop_) {
            deadline += 24ms;
            std::this_thread::sleep_until(deadline);
            if (paused)
                continue;
            if (fd < 0)
                fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                continue;
            const auto* data = bytes_.data() + frame * test::eti::kFrameBytes;
            errno = 0;
            if (::write(fd, data, test::eti::kFrameBytes) != static_cast<ssize_t>(test::eti::kFrameBytes)) {
                brokenPipes += errno == EPIPE ? 1 : 0;
                ::close(fd); // the reader went away; wait for the next one
                fd = -1;
                continue;
            }
            frame = (frame + 1) % (bytes_.size() / test::eti::kFrameBytes);
        }
        if (fd >= 0)
            ::close(fd);
    }

    fs::path pipe_;
    std::vector<std::uint8_t> bytes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class Counter final : public StreamHandler {
public:
    int streamServiceId() const override { return k11D << 24; }
    int streamId() const override { return 0; }
    int streamPacketAddress() const override { return -1; }
    bool streamPacketMode() const override { return false; }
    bool streamPacketFec() const override { return false; }
    void newPacket(const unsigned char*, const int&) override { ++pieces; }
    void streamAddRef() override {}
    void streamRelease() override {}
    std::atomic<int> pieces{0};
};

TEST(ReceiverStick, DataResumeAfterOneReopenEachTimeTheStickFallsSilent)
{
    std::signal(SIGPIPE, SIG_IGN);
    const fs::path folder = fs::path(QDir::homePath().toStdString()) / "pipes";
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo((folder / "11D.eti").c_str(), 0600), 0);
    test::seedDatabase(k11D);
    PipeFeeder feeder(folder / "11D.eti", test::binPath("ensembles/11D.eti"));

    test::ReceiverRun run;
    ::setenv("ZTV_ENSEMBLES", folder.c_str(), 1);
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    Counter audio;
    run.receiver().attachStreamHandler(&audio);
    ASSERT_TRUE(run.drive([&] { return run.receiver().ensembles().value(0).hasServices; }, 8000));
    run.receiver().rtkEnableServiceComponents({{k11D, 0, -1}});
    ASSERT_TRUE(run.drive([&] { return audio.pieces > 20; }, 5000));

    feeder.paused = true;
    int reopenings = 0;
    StickState last = run.receiver().stickState();
    const auto watch = [&] {
        const StickState state = run.receiver().stickState();
        if (state == StickState::Open && last != StickState::Open)
            ++reopenings;
        last = state;
        return false;
    };
    run.drive(watch, 4000);
    EXPECT_EQ(reopenings, 1);
    feeder.paused = false;
    const int silent = audio.pieces;
    EXPECT_TRUE(run.drive(
        [&] {
            watch();
            return audio.pieces > silent + 20;
        },
        8000));
    EXPECT_EQ(reopenings, 1);

    // Silent again, and the writer back while the stick is closed, before it is opened again: the pipe
    // stayed open for it through the closing and the library's loading again.
    feeder.paused = true;
    ASSERT_TRUE(run.drive(
        [&] {
            watch();
            return reopenings == 2;
        },
        8000));
    feeder.paused = false;
    const int silentAgain = audio.pieces;
    EXPECT_TRUE(run.drive(
        [&] {
            watch();
            return audio.pieces > silentAgain + 20;
        },
        8000));
    EXPECT_EQ(reopenings, 2);
    EXPECT_EQ(feeder.brokenPipes, 0);
    run.receiver().detachStreamHandler(&audio);
}

} // namespace

namespace {

std::atomic<int> appliedTheme{-1};

void recordTheme(int theme)
{
    appliedTheme = theme;
}

TEST(ReceiverStick, TheStickModelChoosesTheTheme)
{
    Receiver::setThemeApplier(recordTheme);
    struct Case {
        const char* model; // empty: the stick reports none
        const char* chosenTheme;
        int theme;
    };
    for (const Case& c :
         {Case{"2000", "", 64}, Case{"600", "", 1}, Case{"1234", "", 32}, Case{"", "", 32}, Case{"", "KV", -1}}) {
        appliedTheme = -1;
        ::setenv("ZTV_STICK_MODEL", c.model, 1);
        test::seedDatabase(k11D);
        test::ReceiverRun run;
        if (*c.model != '\0')
            ::setenv("ZTV_STICK_MODEL", c.model, 1);
        run.settings().setThemePath(QString::fromLatin1(c.chosenTheme));
        ASSERT_TRUE(run.receiver().init(&run.settings()));
        EXPECT_EQ(appliedTheme, c.theme) << "model " << c.model << ", theme " << c.chosenTheme;
    }
    Receiver::setThemeApplier(nullptr);
}

/// Counts the data of one sub-channel.
class SubchannelCounter final : public StreamHandler {
public:
    SubchannelCounter(int subChId, int address) : subChId_(subChId), address_(address) {}
    int streamServiceId() const override { return k11D << 24; }
    int streamId() const override { return subChId_; }
    int streamPacketAddress() const override { return address_; }
    bool streamPacketMode() const override { return address_ >= 0; }
    bool streamPacketFec() const override { return false; }
    void newPacket(const unsigned char*, const int&) override { ++pieces; }
    void streamAddRef() override {}
    void streamRelease() override {}
    std::atomic<int> pieces{0};

private:
    int subChId_;
    int address_;
};

TEST(ReceiverStick, AtMostOneStreamAndTwoPacketSubchannelsAreActivated)
{
    test::seedDatabase(k11D);
    test::ReceiverRun run;
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    ASSERT_TRUE(run.drive([&] { return run.receiver().ensembles().value(0).services.size() == 7; }, 8000));
    SubchannelCounter audio(0, -1);
    SubchannelCounter pictures(30, 1);
    SubchannelCounter web(31, 2);
    SubchannelCounter news(31, 1000);
    for (SubchannelCounter* handler : {&audio, &pictures, &web, &news})
        run.receiver().attachStreamHandler(handler);

    // Beside audio one packet sub-channel: the second is dropped.
    run.receiver().rtkEnableServiceComponents({{k11D, 0, -1}, {k11D, 31, 2}, {k11D, 31, 1000}, {k11D, 30, 1}});
    ASSERT_TRUE(run.drive([&] { return audio.pieces > 50 && web.pieces > 2 && news.pieces > 2; }, 10000));
    EXPECT_EQ(pictures.pieces, 0);

    // Without audio, two packet sub-channels.
    run.receiver().rtkEnableServiceComponents({{k11D, 31, 2}, {k11D, 30, 1}});
    run.driveFor(300);
    const int audioBefore = audio.pieces;
    ASSERT_TRUE(run.drive([&] { return pictures.pieces > 0; }, 20000));
    EXPECT_EQ(audio.pieces, audioBefore);

    // An empty list changes nothing.
    const int picturesBefore = pictures.pieces;
    run.receiver().rtkEnableServiceComponents({});
    EXPECT_TRUE(run.drive([&] { return pictures.pieces > picturesBefore; }, 20000));
    for (SubchannelCounter* handler : {&audio, &pictures, &web, &news})
        run.receiver().detachStreamHandler(handler);
}

} // namespace

namespace {

TEST(ReceiverStick, StoppingTheScanTunesTheChannelLastScanned)
{
    const fs::path folder = ensemblesFolder();
    test::ReceiverRun run;
    ::setenv("ZTV_ENSEMBLES", folder.c_str(), 1);
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    // 5C (key 0) carries services; the empty channels after it pass quickly.
    constexpr int kStopAt = 3;
    ASSERT_TRUE(run.drive([&] { return run.receiver().currentEnsembleKey() == kStopAt; }, 20000,
                          [&] { return run.receiver().currentEnsembleKey() > 0; }));
    run.receiver().rtkOnAbortScan();
    EXPECT_FALSE(run.receiver().isScanning());
    ASSERT_TRUE(run.drive([&] { return run.receiver().stickState() == StickState::Running; }, 5000));
    EXPECT_EQ(run.receiver().currentEnsembleKey(), kStopAt);
    EXPECT_EQ(QSettings().value(QStringLiteral("DAB/lastEnsemble")).toInt(), kStopAt);
    EXPECT_THAT(run.questions,
                testing::ElementsAre(ReceiverQuestion::ScanNeeded, ReceiverQuestion::ScanAbortedWithServices));
}

QByteArray storedDatabase()
{
    QFile file(QDir::homePath() + QStringLiteral("/.ztv/DAB.default.ztv"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ReceiverStick, AStoppedScanKeepsWhatItFoundAndACutOneLeavesTheLastDatabase)
{
    const fs::path folder = ensemblesFolder();
    test::seedDatabase(k12A);
    const QByteArray last = storedDatabase();
    ASSERT_FALSE(last.isEmpty());
    std::string found;
    {
        test::ReceiverRun run;
        ::setenv("ZTV_ENSEMBLES", folder.c_str(), 1);
        ASSERT_TRUE(run.receiver().init(&run.settings()));
        bool scanMode = false;
        QObject::connect(&run.receiver(), &Receiver::rtkSignalScanMode, [&](bool on) { scanMode = on; });
        run.receiver().rescan(false, false);
        // While the scan runs, the file is what a kill would leave: the last complete database.
        constexpr int kStopAt = 6;
        bool untouched = true;
        ASSERT_TRUE(run.drive(
            [&] {
                untouched = untouched && storedDatabase() == last;
                return run.receiver().currentEnsembleKey() == kStopAt;
            },
            30000,
            [&] { return run.receiver().currentEnsembleKey() != 0 && run.receiver().currentEnsembleKey() != k11D; }));
        EXPECT_TRUE(untouched);

        run.receiver().rtkOnAbortScan();
        EXPECT_THAT(run.questions, testing::ElementsAre(ReceiverQuestion::ScanAbortedWithServices));
        EXPECT_FALSE(scanMode);
        const QVector<Ensemble> ensembles = run.receiver().ensembles();
        int withServices = 0;
        for (const Ensemble& ensemble : ensembles)
            withServices += ensemble.hasServices ? 1 : 0;
        EXPECT_EQ(withServices, 2);
        found = test::describe(ensembles);
        EXPECT_NE(storedDatabase(), last) << "kept at once";
    }
    test::ReceiverRun restarted;
    ::setenv("ZTV_ENSEMBLES", folder.c_str(), 1);
    ASSERT_TRUE(restarted.receiver().init(&restarted.settings()));
    EXPECT_TRUE(restarted.questions.isEmpty());
    EXPECT_EQ(test::describe(restarted.receiver().ensembles()), found);
}

TEST(ReceiverStick, AScanWithoutServicesCoversBothBandsAndAsksToRestart)
{
    const fs::path empty = fs::path(QDir::homePath().toStdString()) / "nothing";
    fs::create_directories(empty);
    test::ReceiverRun run;
    ::setenv("ZTV_ENSEMBLES", empty.c_str(), 1);
    run.includeLBand = true;
    ASSERT_TRUE(run.receiver().init(&run.settings()));
    std::set<int> visited;
    const bool finished = run.drive(
        [&] {
            if (run.receiver().isScanning())
                visited.insert(run.receiver().currentEnsembleKey());
            return !run.receiver().isScanning();
        },
        30000, [] { return true; });
    ASSERT_TRUE(finished);
    QCoreApplication::processEvents();
    ASSERT_FALSE(visited.empty());
    EXPECT_EQ(*visited.rbegin(), 60);
    EXPECT_EQ(visited.size(), 62u) << "keys -1 and 0 to 60";
    EXPECT_TRUE(run.receiver().ensembles().isEmpty());
    EXPECT_THAT(run.questions,
                testing::ElementsAre(ReceiverQuestion::ScanNeeded, ReceiverQuestion::ScanFinishedRestart));
}

} // namespace

namespace {

QWidget* testMainWindow = nullptr;

TEST(ReceiverStick, TheBoxesAndTheProgressDialogBelongToTheMainWindow)
{
    QWidget window;
    QWidget other; // the window the user happens to be in
    window.show();
    other.show();
    QApplication::setActiveWindow(&other);
    testMainWindow = &window;
    Receiver::setMainWindowProvider([] { return testMainWindow; });
    test::seedDatabase(k11D);
    {
        test::ReceiverRun run;
        ASSERT_TRUE(run.receiver().init(&run.settings()));
        run.receiver().setQuestionHandler({}); // the real boxes

        run.receiver().rtkOpenScanDialog();
        std::vector<QWidget*> dialogOwners;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog != nullptr && dialog->isVisible())
                dialogOwners.push_back(dialog->parentWidget());
        EXPECT_THAT(dialogOwners, testing::ElementsAre(&window));
        run.receiver().rtkCloseScanDialog();

        // Each box is answered once it is up: with its default button, or with No.
        std::vector<QWidget*> owners;
        bool sayNo = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                owners.push_back(box->parentWidget());
                (sayNo ? box->button(QMessageBox::No) : box->defaultButton())->click();
            }
        });
        answer.start(20);
        run.receiver().rtkOnAskForStickDuringScan();
        // "Scan finished" has no owner; No closes the main window.
        sayNo = true;
        run.receiver().rtkOnScanFinishedButNoServices();
        QCoreApplication::processEvents();
        EXPECT_THAT(owners, testing::ElementsAre(&window, nullptr));
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(other.isVisible());
    }
    Receiver::setMainWindowProvider(nullptr);
    testMainWindow = nullptr;
}

} // namespace
