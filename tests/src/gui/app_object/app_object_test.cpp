// The application object inside the test: language, theme, calls handed to the main thread, dump compression.
#include "common/settings/settings.h"
#include "gui/app.h"
#include "gui/crash_reporter_dialog.h"

#include "support/files.h"
#include "support/sandbox.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSettings>
#include <QSizeGrip>
#include <QThread>
#include <gtest/gtest.h>
#include <zlib.h>

#include <thread>

using namespace ZTV;

namespace {

/// A started application object in the test's HOME, without a stick.
class AppTest : public testing::Test {
protected:
    AppTest()
    {
        static char program[] = "zentavio";
        static char option[] = "-o";
        static char name[] = "USB_RECEPTION";
        static char value[] = "OFF";
        static char* arguments[] = {program, option, name, value, nullptr};
        argc_ = 4;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<App>(gui_, argc_, arguments);
        started_ = app_->init();
    }

    void runEvents(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    bool gui_ = true;
    int argc_ = 0;
    std::unique_ptr<App> app_;
    bool started_ = false;
};

TEST_F(AppTest, StartsWithoutDisplayWindowless)
{
    ASSERT_TRUE(started_);
    EXPECT_TRUE(app_->isHeadless());
    EXPECT_FALSE(Settings::global()->hasGraphicalUI());
    EXPECT_EQ(app_->buildFlagsText(), QStringLiteral("a890000000000000"));
    EXPECT_EQ(App::buildFlags(), -6300535878691323904);
}

TEST_F(AppTest, ThemesSetNamesAndThemePath)
{
    ASSERT_TRUE(started_);
    int retranslated = 0;
    QObject::connect(app_.get(), &App::retranslate, [&] { ++retranslated; });
    app_->switchTheme(QStringLiteral("ORLIX"));
    app_->switchTheme(QStringLiteral("ORLIX"));
    EXPECT_EQ(retranslated, 1);
    EXPECT_EQ(app_->fullApplicationTitle(), QStringLiteral("ORLIX DAB Sonavell"));
    EXPECT_EQ(Settings::global()->theme(), QStringLiteral("_themes/ORLIX/"));

    app_->applyTheme(8);
    EXPECT_EQ(Settings::global()->theme(), QStringLiteral("_themes/WLD/"));
    EXPECT_TRUE(Settings::global()->showTimeline());

    app_->switchTheme(QStringLiteral("orlix"));
    EXPECT_EQ(app_->applicationNameText(), QStringLiteral("Zentavio"));
    EXPECT_EQ(app_->fullApplicationTitle(), QStringLiteral("DAB Zentavio Desktop Edition"));
    EXPECT_TRUE(Settings::global()->theme().isEmpty());
    EXPECT_FALSE(Settings::global()->showTimeline());
}

TEST_F(AppTest, LanguageSwitchesTranslationAndRefusesUnknownCodes)
{
    ASSERT_TRUE(started_);
    EXPECT_EQ(app_->language(), QStringLiteral("en"));
    int retranslated = 0;
    QObject::connect(app_.get(), &App::retranslate, [&] { ++retranslated; });
    app_->switchLanguage(QStringLiteral("de"));
    EXPECT_EQ(App::tr("Already running"), QStringLiteral("Läuft bereits"));
    app_->switchLanguage(QStringLiteral("../../etc/x"));
    app_->switchLanguage(QStringLiteral("de"));
    EXPECT_EQ(retranslated, 1);
    EXPECT_EQ(QSettings().value(QStringLiteral("language")).toString(), QStringLiteral("de"));
    app_->switchLanguage(QLocale::English);
    EXPECT_EQ(App::tr("Already running"), QStringLiteral("Already running"));
    EXPECT_EQ(retranslated, 2);
    EXPECT_EQ(app_->language(), QStringLiteral("en"));
}

TEST(AppLanguageCode, Table)
{
    const std::pair<QLocale::Language, const char*> cases[] = {
        {QLocale::German, "de"},  {QLocale::NorwegianBokmal, "nn"}, {QLocale::Japanese, "ja"},
        {QLocale::English, "en"}, {QLocale::Basaa, "en"},           {QLocale::Swedish, "sv"}};
    for (const auto& [language, code] : cases)
        EXPECT_EQ(App::languageCode(language), QString::fromLatin1(code)) << code;
}

TEST_F(AppTest, CallsQueuedFromAnyThreadRunInTheMainThreadAfterTheTick)
{
    ASSERT_TRUE(started_);
    // The queued slot is deleteLater(), so the call shows as the object's end.
    auto* receiver = new QObject;
    QThread* calledIn = nullptr;
    QObject::connect(receiver, &QObject::destroyed, [&] { calledIn = QThread::currentThread(); });
    auto gone = std::make_unique<QObject>();
    auto* kept = new QObject;
    std::thread worker([&] {
        app_->invokeLater(DelayedInvocation(receiver, QByteArrayLiteral("1deleteLater()"), 0));
        app_->invokeLater(DelayedInvocation(gone.get(), QByteArrayLiteral("1deleteLater()"), 0));
        app_->invokeLater(DelayedInvocation(kept, QByteArray(), 0));
    });
    worker.join();
    gone.reset();
    runEvents(20);
    EXPECT_EQ(calledIn, nullptr) << "nothing runs before the tick";
    app_->flushEvents();
    runEvents(50);
    EXPECT_EQ(calledIn, QThread::currentThread());
    delete kept;
}

TEST_F(AppTest, LanguageInAReReadConfigurationFileSwitchesAtTheNextTick)
{
    ASSERT_TRUE(started_);
    const QString config = QString::fromStdString(test::homePath().string()) + QStringLiteral("/.ztv/ztv.cfg");
    const QByteArray text = "<ztv><language>de</language></ztv>";
    test::writeFile(config.toStdString(), test::Bytes(text.begin(), text.end()));
    ASSERT_TRUE(Settings::global()->parseConfigFile()) << "first reading";
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    file.close();
    app_->flushEvents(); // reads the file again and queues the switch
    app_->flushEvents(); // starts it
    runEvents(50);
    EXPECT_EQ(app_->language(), QStringLiteral("de"));
}

/// The height a widget needs at its width to show all of itself.
int neededHeight(const QWidget& widget)
{
    if (widget.hasHeightForWidth())
        return widget.heightForWidth(widget.width());
    return std::max(widget.minimumSizeHint().height(), widget.minimumHeight());
}

TEST_F(AppTest, TheCrashReporterShowsEveryTextWholeAndNoFieldCoversAnother)
{
    ASSERT_TRUE(started_);
    CrashReporterDialog dialog;
    dialog.showPlaced();
    runEvents(50);
    const QRect area = dialog.rect();
    EXPECT_GE(area.width(), CrashReporterDialog::kMinimumWidth);
    EXPECT_GE(area.height(), CrashReporterDialog::kMinimumHeight);
    EXPECT_EQ(area.height(), dialog.minimumHeight());
    EXPECT_GE(dialog.commentEdit()->height(), CrashReporterDialog::kMinimumCommentHeight);

    QList<QWidget*> shown;
    for (QWidget* child : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && qobject_cast<QSizeGrip*>(child) == nullptr)
            shown.append(child);
    ASSERT_EQ(shown.size(), 10);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QWidget& widget = *shown[i];
        const std::string name =
            widget.metaObject()->className() + std::string(" ") +
            (qobject_cast<const QLabel*>(&widget)            ? qobject_cast<const QLabel*>(&widget)->text()
             : qobject_cast<const QAbstractButton*>(&widget) ? qobject_cast<const QAbstractButton*>(&widget)->text()
                                                             : QString())
                .left(30)
                .toStdString();
        EXPECT_TRUE(area.contains(widget.geometry())) << name;
        EXPECT_GE(widget.height(), neededHeight(widget)) << name << " is cut";
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(widget.geometry().intersects(shown[j]->geometry()))
                << name << " overlaps " << shown[j]->metaObject()->className();
    }
    if (const QByteArray folder = qgetenv("ZTV_SCREENSHOTS"); !folder.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/crash-reporter.png"));
}

TEST(AppDump, CompressesInPlaceAsRawDeflateAndKeepsWhatDoesNotShrink)
{
    const test::Sandbox sandbox;
    const QString folder = QString::fromStdString(test::homePath().string());
    QByteArray dump(100000, 'x');
    for (int i = 0; i < dump.size(); i += 7)
        dump[i] = char(i);
    QString path = folder + QStringLiteral("/a.dmp");
    test::writeFile(path.toStdString(), test::Bytes(dump.begin(), dump.end()));
    ASSERT_TRUE(App::compressDumpFile(path));
    EXPECT_EQ(path, folder + QStringLiteral("/a.dmp.zlib"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/a.dmp")));
    const test::Bytes compressed = test::readFile(path.toStdString());
    QByteArray inflated(dump.size() + 16, '\0');
    z_stream stream{};
    inflateInit2(&stream, -11);
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(inflated.data());
    stream.avail_out = static_cast<uInt>(inflated.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    inflated.truncate(static_cast<qsizetype>(stream.total_out));
    inflateEnd(&stream);
    EXPECT_EQ(inflated, dump);

    QByteArray noise(4096, '\0');
    QRandomGenerator generator(7);
    for (char& byte : noise)
        byte = char(generator.bounded(256));
    QString noisy = folder + QStringLiteral("/b.dmp");
    test::writeFile(noisy.toStdString(), test::Bytes(noise.begin(), noise.end()));
    EXPECT_FALSE(App::compressDumpFile(noisy));
    EXPECT_EQ(noisy, folder + QStringLiteral("/b.dmp"));
    EXPECT_EQ(test::readFile(noisy.toStdString()).size(), 4096u);
    QString missing = folder + QStringLiteral("/none.dmp");
    EXPECT_FALSE(App::compressDumpFile(missing));
}

} // namespace
