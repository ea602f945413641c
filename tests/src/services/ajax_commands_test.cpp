#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <array>
#include <tuple>

#include "service_manager_fixture.h"
#include "services/notification_queue.h"

namespace {

using test::audioComponent;
using test::ensemble;
using test::service;

/// Audio output values as plain fields.
class FakeAudio : public ZTV::AudioOutputControl {
public:
    bool isMuted() const override { return muted; }
    void setMuted(bool value) override { muted = value; }
    float shift() const override { return shiftValue; }
    void setShift(float value) override { shiftValue = value; }
    float balance() const override { return balanceValue; }
    void setBalance(float value) override { balanceValue = value; }
    float level() const override { return levelValue; }
    void setLevel(float value) override { levelValue = value; }
    float channelLevel(int index) const override { return channels[static_cast<std::size_t>(index)]; }
    void setChannelLevel(int index, float value) override { channels[static_cast<std::size_t>(index)] = value; }
    void resetStreamBuffer() override {}
    void setDevice(int) override {}
    ::JsonValue deviceList() const override { return JsonValue(QStringLiteral("devices"), JsonValue::Array); }

    bool muted = false;
    float shiftValue = 0, balanceValue = 0, levelValue = 1;
    std::array<float, 6> channels{1, 1, 1, 1, 1, 1};
};

class CommandsTest : public test::ServiceManagerTest {
protected:
    void SetUp() override
    {
        test::ServiceManagerTest::SetUp();
        manager_->setAudioOutput(&audio_);
        manager_->updateFromEnsembles(
            {ensemble(5, 1, QStringLiteral("E"),
                      {service(0x101, QStringLiteral("One"), audioComponent(0x101, 1, 12, true)),
                       service(0x102, QStringLiteral("Two"), audioComponent(0x102, 2, 12, true))})});
    }
    /// The state that commands may change, as the pages see it.
    QString state()
    {
        QJsonObject info = ajax(QStringLiteral("getServerInfo"));
        for (const char* volatileKey : {"serverConfig", "notify"})
            info.remove(QLatin1String(volatileKey));
        return QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)) +
               QString::number(settings_->recordingTimelimit()) + QString::number(settings_->recordingFormat(2));
    }
    FakeAudio audio_;
};

TEST_F(CommandsTest, BadParametersChangeNothing)
{
    ajax(QStringLiteral("selectService=%1").arg(ZTV::makeServiceId(5, 1, 0, 0)));
    const QString before = state();
    const char* queries[] = {
        "selectService=abc",
        "selectService=99999999",
        "selectService=",
        "selectServiceDirected=2",
        "setServiceFavourite=-1&isFavourite=true",
        "setServiceFavourite=abc&isFavourite=true",
        "setServiceFavourite=83951616",
        "setSortType=x",
        "setAudioShift=101",
        "setAudioBalance=-101",
        "setAudioLevel=-5",
        "setAudioLevel=80&channel=6",
        "adjustVolume=3",
        "setAudioRecordingTimelimit=ten",
        "setAudioRecordingFormat=1",
        "setAudioRecordingFormat=x&class=2",
        "clearNotify=x",
        "confirmed=nothing pending",
    };
    for (const char* query : queries) {
        bool handled = false;
        const QJsonObject answer = ajax(QString::fromLatin1(query), &handled);
        EXPECT_TRUE(handled) << query;
        EXPECT_TRUE(answer[QStringLiteral("success")].toBool()) << query;
        EXPECT_EQ(state(), before) << query;
    }
}

TEST_F(CommandsTest, UnknownOrUnavailableCommandsAreRefused)
{
    QStringList language;
    QObject::connect(manager_, &ZTV::ServiceManager::requestLanguageChange,
                     [&language](const QString& code) { language << code; });
    for (const char* query :
         {"nope", "switchTheme=1", "schedule=1&eID=1&sID=1&start=1&duration=1&add", "getSchedulerInfo"}) {
        bool handled = true;
        const QJsonObject answer = ajax(QString::fromLatin1(query), &handled);
        EXPECT_FALSE(handled) << query;
        EXPECT_FALSE(answer[QStringLiteral("success")].toBool()) << query;
    }
    // Only the interface languages pass; others are recognised and dropped.
    for (const char* code : {"xx", "../../etc", "__UTF8__de%0A", "en"})
        ajax(QStringLiteral("switchLanguage=") + QString::fromLatin1(code));
    ASSERT_EQ(language.size(), 1);
    EXPECT_EQ(language[0], QStringLiteral("en"));
}

TEST_F(CommandsTest, AudioValuesFollowTheCommandsWithinTheirRanges)
{
    ajax(QStringLiteral("setAudioBalance=-100"));
    ajax(QStringLiteral("setAudioShift=101"));
    ajax(QStringLiteral("setAudioLevel=80&channel=2"));
    audio_.levelValue = 0.95F;
    ajax(QStringLiteral("adjustVolume=1"));
    ajax(QStringLiteral("setAudioMuted=1"));
    const QJsonObject setup = ajax(QStringLiteral("getServerInfo"))[QStringLiteral("audioSetup")].toObject();
    EXPECT_EQ(setup[QStringLiteral("audioBalance")].toInt(), -100);
    EXPECT_EQ(setup[QStringLiteral("audioShift")].toInt(), 0);
    EXPECT_EQ(setup[QStringLiteral("audioLevel")].toInt(), 100);
    EXPECT_TRUE(setup[QStringLiteral("audioMuted")].toBool());
    EXPECT_EQ(setup[QStringLiteral("audioLevelChannels")].toArray()[2].toInt(), 80);
    audio_.levelValue = 0.15F;
    ajax(QStringLiteral("adjustVolume=0"));
    EXPECT_FLOAT_EQ(audio_.levelValue, 0.1F);
}

TEST_F(CommandsTest, NotificationsAndQuestionsTravelInTheServerInformation)
{
    manager_->addNotification(QStringLiteral("first"), QStringLiteral("info"), 5, true);
    manager_->addNotification(QStringLiteral("second"), QStringLiteral("error"), -1, false);
    manager_->addNotification(QString(), QStringLiteral("error"), 5, false);
    QJsonArray notify = ajax(QStringLiteral("getServerInfo"))[QStringLiteral("notify")].toArray();
    ASSERT_EQ(notify.size(), 2);
    EXPECT_EQ(notify[1].toObject()[QStringLiteral("ID")].toInt(), 1);
    EXPECT_EQ(notify[1].toObject()[QStringLiteral("duration")].toInt(), -1);
    ajax(QStringLiteral("clearNotify=0"));
    notify = ajax(QStringLiteral("getServerInfo"))[QStringLiteral("notify")].toArray();
    ASSERT_EQ(notify.size(), 1);
    EXPECT_EQ(notify[0].toObject()[QStringLiteral("message")].toString(), QStringLiteral("second"));

    QObject receiver;
    manager_->requestConfirmation(QStringLiteral("Really?"), &receiver, "1deleteLater()");
    EXPECT_EQ(ajax(QStringLiteral("getServerInfo"))[QStringLiteral("confirm")].toString(), QStringLiteral("Really?"));
    ajax(QStringLiteral("confirmed=Not this"));
    EXPECT_FALSE(ajax(QStringLiteral("getServerInfo")).contains(QStringLiteral("confirm")));
}

TEST_F(CommandsTest, ARescanWithoutAWindowIsAskedThroughThePages)
{
    // The page's own encoding of an answer: letters and digits as they are, everything else as %u and four
    // upper-case hex digits.
    const auto pageAnswer = [](const QString& text) {
        QString encoded = QStringLiteral("__UTF8__");
        for (const QChar c : text)
            encoded += c.isLetterOrNumber() && c.unicode() < 0x80
                           ? QString(c)
                           : QStringLiteral("%u") +
                                 QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0')).toUpper();
        return encoded;
    };
    ajax(QStringLiteral("requestRescan=1"));
    const QString question = ajax(QStringLiteral("getServerInfo"))[QStringLiteral("confirm")].toString();
    EXPECT_THAT(question.toStdString(), testing::HasSubstr("Update Service List"));
    EXPECT_THAT(question.toStdString(), testing::HasSubstr("Continue?"));
    ajax(QStringLiteral("clearConfirm=1"));
    EXPECT_FALSE(ajax(QStringLiteral("getServerInfo")).contains(QStringLiteral("confirm")));

    // The page's yes to this question, in its encoding, runs what was asked; any other answer only clears
    // the question (the scan itself is seen in the browser test). Both calls are queued alike, so once the
    // yes has run, the other would have too.
    QPointer<QObject> refused(new QObject);
    manager_->requestConfirmation(question, refused, "1deleteLater()");
    ajax(QStringLiteral("confirmed=") + pageAnswer(question + QStringLiteral(" ")));
    EXPECT_FALSE(ajax(QStringLiteral("getServerInfo")).contains(QStringLiteral("confirm")));
    QPointer<QObject> accepted(new QObject);
    manager_->requestConfirmation(question, accepted, "1deleteLater()");
    ajax(QStringLiteral("confirmed=") + pageAnswer(question));
    EXPECT_FALSE(ajax(QStringLiteral("getServerInfo")).contains(QStringLiteral("confirm")));
    QElapsedTimer waited;
    waited.start();
    while (accepted && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(accepted.isNull()) << "the page's yes did not answer the question";
    EXPECT_FALSE(refused.isNull()) << "another answer ran what was asked";
    delete refused.data();
}

TEST(BubbleTest, ModesPickIconsAndTimeouts)
{
    using ZTV::BubbleIcon;
    const struct {
        int mode;
        const char* type;
        BubbleIcon icon;
    } cases[] = {
        {0, "error", BubbleIcon::None},      {1, "warning", BubbleIcon::None}, {1, "error", BubbleIcon::Critical},
        {2, "warning", BubbleIcon::Warning}, {2, "info", BubbleIcon::None},    {3, "error", BubbleIcon::Information},
        {7, "error", BubbleIcon::None},      {2, "Error", BubbleIcon::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZTV::bubbleIconFor(c.mode, QString::fromLatin1(c.type)), c.icon) << c.mode << c.type;
    EXPECT_EQ(ZTV::bubbleTimeoutMs(-1), 5000);
    EXPECT_EQ(ZTV::bubbleTimeoutMs(3), 3000);
}

TEST_F(CommandsTest, TheBalloonGetsTheMessageWithItsIconAndTime)
{
    QVector<std::tuple<QString, int, int>> bubbles;
    QObject::connect(manager_, qOverload<QString, int, int>(&ZTV::ServiceManager::requestBubbleMessage),
                     [&bubbles](const QString& text, int icon, int timeout) {
                         bubbles.append({text, icon, timeout});
                     });
    ajax(QStringLiteral("setNotifyMode=3"));
    // The window turns the markup into plain text once; the message goes as it is.
    const QString message = QStringLiteral("<b>Recording</b><br/>a &lt;b&gt; &amp; c");
    manager_->addNotification(message, QStringLiteral("info"), 2, true);
    ASSERT_EQ(bubbles.size(), 1);
    EXPECT_EQ(std::get<0>(bubbles[0]), message);
    EXPECT_EQ(std::get<1>(bubbles[0]), 1);
    EXPECT_EQ(std::get<2>(bubbles[0]), 2000);
}

} // namespace

namespace {

/// Records what the commands hand to the scheduler.
class FakeScheduler : public ZTV::RecordingScheduler {
public:
    ::JsonValue toJson() const override { return ::JsonValue(QStringLiteral("scheduleItems"), ::JsonValue::Array); }
    void schedule(ZTV::ScheduleItem item) override { added.append(item); }
    void unschedule(ZTV::ScheduleItem item) override { removed.append(item); }
    bool stopRecording() override { return false; }
    bool hasScheduleItems() const override { return !added.isEmpty(); }

    QVector<ZTV::ScheduleItem> added, removed;
};

TEST_F(CommandsTest, ScheduleRequestsReachTheSchedulerOnlyWhenEveryParameterReads)
{
    FakeScheduler scheduler;
    manager_->setScheduler(&scheduler);
    for (const char* query :
         {"schedule=x&eID=1&sID=2&start=3&duration=4&add", "schedule=1&sID=2&start=3&duration=4&add",
          "schedule=1&eID=1&sID=2&start=-3&duration=4&add", "schedule=1&eID=1&sID=2&start=3&duration=-4&add",
          "schedule=1&eID=1&sID=2&start=3&add"}) {
        bool handled = false;
        EXPECT_TRUE(ajax(QString::fromLatin1(query), &handled)[QStringLiteral("success")].toBool()) << query;
        EXPECT_TRUE(handled);
    }
    EXPECT_TRUE(scheduler.added.isEmpty());
    ajax(QStringLiteral("schedule=7&eID=1&sID=2&start=100&duration=5&description=__UTF8__a%20b&add"));
    ajax(QStringLiteral("schedule=7&eID=1&sID=2&start=100&duration=5"));
    ASSERT_EQ(scheduler.added.size(), 1);
    EXPECT_EQ(scheduler.added[0].SID, 7);
    EXPECT_EQ(scheduler.added[0].timestamp, 100u);
    EXPECT_EQ(scheduler.added[0].description, QStringLiteral("a b"));
    EXPECT_EQ(scheduler.added[0].format, -1);
    EXPECT_EQ(scheduler.removed.size(), 1);
    EXPECT_TRUE(ajax(QStringLiteral("getSchedulerInfo")).contains(QStringLiteral("scheduleItems")));
    manager_->setScheduler(nullptr);
}

TEST_F(CommandsTest, TheRelayGoesOnlyToTheReportServerWithAPlainScriptName)
{
    for (const char* query : {"httpGet=other.example&scriptname=user.php", "httpGet=homecall&scriptname=../admin",
                              "httpPost=homecall&scriptname=a/b.php", "httpGet=homecall&scriptname=__UTF8__x%0AHost"}) {
        const QJsonObject answer = ajax(QString::fromLatin1(query));
        EXPECT_FALSE(answer[QStringLiteral("success")].toBool()) << query;
        EXPECT_EQ(answer.size(), 1) << query; // nothing was sent, so no server error either
    }
}

} // namespace
