#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "common/scheduler/scheduler.h"
#include "common/settings/settings.h"
#include "support/sandbox.h"

using ZTV::ScheduledService;
using ZTV::ScheduleItem;
using ZTV::Scheduler;

namespace {

constexpr qint64 kTen = 1709373600; // 2024-03-02 10:00 UTC
constexpr qint64 kHour = 3600;

struct Notice {
    QString text;
    QString type;
    int duration;
};

// The service layer as the scheduler sees it: one audio service, present or not.
struct FakeServices : ZTV::SchedulerServices {
    bool present = true;
    int references = 0;
    std::vector<Notice> notices;
    QStringList calls;

    std::optional<ScheduledService> findService(int sid, int, int) override
    {
        if (!present)
            return std::nullopt;
        ++references;
        ScheduledService service;
        service.handle =
            std::shared_ptr<void>(this, [](void* self) { --static_cast<FakeServices*>(self)->references; });
        service.label = QStringLiteral("Larkspur <Classic>");
        service.compositeId = sid & ~0xFF00;
        service.audioType = ZTV::AudioDabPlus;
        return service;
    }
    void selectService(const ScheduledService& service) override
    {
        calls << QStringLiteral("select %1").arg(service.compositeId);
    }
    void finishRecording(const ScheduledService&) override { calls << QStringLiteral("finish"); }
    void addNotification(const QString& message, const QString& type, int duration, bool) override
    {
        notices.push_back({message, type, duration});
    }
    QString lastType() const { return notices.empty() ? QString() : notices.back().type; }
};

ScheduleItem item(qint64 start, qint64 duration, int sid = 0x10000, const QString& description = {})
{
    ScheduleItem result(static_cast<quint32>(start), static_cast<quint32>(duration), sid, description, 0, 1);
    result.ensembleId = 0x10;
    result.serviceId = sid;
    return result;
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings_ = ZTV::Settings::instance();
        QDir().mkpath(settings_->homePath());
    }
    void TearDown() override { ZTV::Settings::destroyInstance(); }

    std::unique_ptr<Scheduler> make()
    {
        return std::make_unique<Scheduler>(&services_, [this] { return now_; });
    }
    QString cacheFile() const { return settings_->homePath() + QStringLiteral("/Scheduler.ztv"); }

    test::Sandbox sandbox_;
    ZTV::Settings* settings_ = nullptr;
    FakeServices services_;
    qint64 now_ = kTen - kHour;
};

} // namespace

TEST_F(SchedulerTest, RefusesThePastDuplicatesAndCollisionsButNotBackToBack)
{
    auto scheduler = make();
    EXPECT_FALSE(scheduler->schedule(item(now_ - 60, 60)));
    EXPECT_EQ(services_.notices.back().text, QStringLiteral("<b>Not possible</b><br/>This recording is in the past!"));
    EXPECT_TRUE(scheduler->schedule(item(kTen, kHour)));
    EXPECT_TRUE(scheduler->schedule(item(kTen + kHour, kHour)));
    EXPECT_FALSE(scheduler->schedule(item(kTen, kHour)));
    EXPECT_TRUE(services_.notices.back().text.startsWith(QStringLiteral("<b>Already scheduled</b>")));
    EXPECT_FALSE(scheduler->schedule(item(kTen + kHour - 60, 30 * 60, 0x200)));
    EXPECT_TRUE(services_.notices.back().text.startsWith(QStringLiteral("<b>Schedule collision</b>")));
    EXPECT_EQ(services_.notices.back().text.count(QStringLiteral("<li>")), 2);
    EXPECT_TRUE(services_.notices.back().text.contains(QStringLiteral("Larkspur &lt;Classic&gt;")));
    EXPECT_FALSE(scheduler->schedule(item(kTen - 60, 2 * kHour, 0x300)));
    // The end is added in 64 bits: an entry near the end of the 32-bit range is not in the past.
    EXPECT_TRUE(scheduler->schedule(item(0xFFFFFF00LL, 0xFF, 0x400)));
    EXPECT_EQ(scheduler->items().size(), 3);
    EXPECT_EQ(services_.references, 0);
}

TEST_F(SchedulerTest, TheLabelComesFromTheServiceWithItsSecondaryNumber)
{
    auto scheduler = make();
    ASSERT_TRUE(scheduler->schedule(item(kTen, kHour, 0x0201, QStringLiteral("Morning show"))));
    const ScheduleItem stored = scheduler->items().first();
    EXPECT_EQ(stored.label, QStringLiteral("Larkspur <Classic> (SecAudio: 2)"));
    EXPECT_EQ(stored.SID, 0x0001);
    services_.present = false;
    ASSERT_TRUE(scheduler->schedule(item(kTen + kHour, kHour, -5)));
    EXPECT_EQ(scheduler->items().last().label, QStringLiteral("-5"));
    const QString json = scheduler->toJson().toString();
    EXPECT_TRUE(json.startsWith(QStringLiteral("{\"scheduleItems\":[{\"SID\":1,\"ensembleId\":16,\"serviceId\":513,"
                                               "\"recording\":false,\"timestamp\":1709373600,\"duration\":3600,")))
        << json.toStdString();
}

TEST_F(SchedulerTest, ARecordingSurvivesARestartThenStartsAndStopsByItself)
{
    settings_->setAudioRecordingFormat(ZTV::AudioDabPlus, 2);
    {
        auto scheduler = make();
        ASSERT_TRUE(scheduler->schedule(item(kTen, kHour, 0x10000, QStringLiteral("Morning show"))));
        now_ += 8;
        scheduler->tick(now_);
        EXPECT_TRUE(QFile::exists(cacheFile()));
    }
    services_.notices.clear();
    auto scheduler = make();
    ASSERT_EQ(scheduler->items().size(), 1);
    EXPECT_EQ(scheduler->items().first().description, QStringLiteral("Morning show"));

    now_ = kTen - 61;
    scheduler->tick(now_);
    EXPECT_TRUE(services_.notices.empty());
    now_ = kTen - 60;
    scheduler->tick(now_);
    EXPECT_TRUE(services_.notices.back().text.startsWith(QStringLiteral("<b>Scheduled recording will start soon</b>")));

    now_ = kTen;
    scheduler->tick(now_);
    EXPECT_TRUE(settings_->isAudioRecording());
    EXPECT_EQ(settings_->recordingFormat(ZTV::AudioDabPlus), 1);
    EXPECT_TRUE(scheduler->hasRecordingService());
    EXPECT_EQ(scheduler->currentDescription(), QStringLiteral("Morning show"));
    EXPECT_EQ(services_.calls, QStringList{QStringLiteral("select 65536")});
    EXPECT_EQ(services_.lastType(), QStringLiteral("recording-start"));
    EXPECT_TRUE(scheduler->items().first().recording);

    now_ = kTen + kHour - 1;
    scheduler->tick(now_);
    EXPECT_TRUE(settings_->isAudioRecording());
    now_ = kTen + kHour;
    scheduler->tick(now_);
    EXPECT_FALSE(settings_->isAudioRecording());
    EXPECT_EQ(settings_->recordingFormat(ZTV::AudioDabPlus), 2);
    EXPECT_EQ(services_.calls.last(), QStringLiteral("finish"));
    EXPECT_TRUE(services_.notices.back().text.startsWith(QStringLiteral("<b>Scheduled recording finished</b>")));
    EXPECT_TRUE(scheduler->items().isEmpty());
    EXPECT_FALSE(scheduler->hasRecordingService());
    EXPECT_EQ(services_.references, 0);
    scheduler->save();
    EXPECT_FALSE(QFile::exists(cacheFile())) << "an empty list removes the cache";
}

TEST_F(SchedulerTest, BackToBackEntriesEachEndTheirOwnRecording)
{
    auto scheduler = make();
    ASSERT_TRUE(scheduler->schedule(item(kTen, kHour)));
    ASSERT_TRUE(scheduler->schedule(item(kTen + kHour, kHour)));
    scheduler->tick(kTen);
    scheduler->tick(kTen + kHour);
    EXPECT_EQ(services_.calls,
              (QStringList{QStringLiteral("select 65536"), QStringLiteral("finish"), QStringLiteral("select 65536")}));
    EXPECT_TRUE(settings_->isAudioRecording());
    EXPECT_EQ(scheduler->items().size(), 1);
}

TEST_F(SchedulerTest, UnschedulingTheRunningEntryStopsItAsStoppedByUser)
{
    auto scheduler = make();
    ASSERT_TRUE(scheduler->schedule(item(kTen, kHour)));
    ASSERT_TRUE(scheduler->schedule(item(kTen + 2 * kHour, kHour)));
    EXPECT_TRUE(scheduler->unschedule(item(kTen + 2 * kHour, 0)));
    EXPECT_TRUE(services_.notices.back().text.startsWith(QStringLiteral("<b>Removed scheduled recording</b>")));
    EXPECT_FALSE(scheduler->stopRecording());
    scheduler->tick(kTen + 60); // started a minute late, without a start-soon notice
    EXPECT_EQ(services_.lastType(), QStringLiteral("recording-start"));
    EXPECT_TRUE(scheduler->unschedule(item(kTen, 0)));
    scheduler->tick(kTen + 61);
    EXPECT_TRUE(services_.notices.back().text.startsWith(QStringLiteral("<b>Scheduled recording stopped by user</b>")));
    EXPECT_TRUE(scheduler->items().isEmpty());
    EXPECT_FALSE(settings_->isAudioRecording());
}

TEST_F(SchedulerTest, AMissingServiceWarnsOnceAndOldEntriesGoAtStartUp)
{
    {
        auto scheduler = make();
        ASSERT_TRUE(scheduler->schedule(item(kTen, kHour)));
        scheduler->save();
    }
    services_.present = false;
    auto scheduler = make();
    scheduler->tick(kTen);
    scheduler->tick(kTen + 1);
    ASSERT_EQ(
        std::count_if(services_.notices.begin(), services_.notices.end(),
                      [](const Notice& n) { return n.text.startsWith(QStringLiteral("<b>Service missing</b>")); }),
        1);
    EXPECT_FALSE(scheduler->items().first().recording);
    scheduler->save();
    scheduler.reset();
    services_.notices.clear();
    now_ = kTen + kHour;
    scheduler = make();
    EXPECT_TRUE(scheduler->items().isEmpty());
    ASSERT_EQ(services_.notices.size(), 1u);
    EXPECT_TRUE(services_.notices[0].text.startsWith(QStringLiteral("<b>Removed old entries</b>")));
    EXPECT_EQ(services_.notices[0].duration, 30);
}
