#include "common/log/logger.h"
#include "common/settings/settings.h"

#include "support/files.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString dataFolder()
{
    return QString::fromStdString((test::homePath() / ".ztv").string());
}

void writeLogIt(const QByteArray& text)
{
    test::writeFile((test::homePath() / ".ztv/log.it"), test::Bytes(text.begin(), text.end()));
}

QString contents(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

TEST(Logger, WithoutLogItNoFile)
{
    Logger logger(dataFolder());
    EXPECT_FALSE(logger.writesFiles());
    logger.log("a.cpp", 1, 0, QStringLiteral("x"));
    EXPECT_FALSE(QDir(dataFolder() + QStringLiteral("/logs")).exists());
}

TEST(Logger, TagsSelectCategoriesForTheFileOnly)
{
    writeLogIt("  http \nreceiver\r\n");
    Logger logger(dataFolder());
    ASSERT_TRUE(logger.writesFiles());
    for (int category = 0; category <= 26; ++category)
        logger.log("src/x.cpp", 10, logFlags(LogDetail, LogCategory(category)),
                   QStringLiteral("entry %1;").arg(category));
    testing::internal::CaptureStderr();
    logger.log("src/x.cpp", 11, logFlags(LogFatal, LogApp), QStringLiteral("fatal text"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nfatal text");
    const QString text = contents(logger.fileName());
    QList<int> written;
    for (int category = 0; category <= 26; ++category)
        if (text.contains(QStringLiteral("entry %1;").arg(category)))
            written << category;
    EXPECT_EQ(written, (QList<int>{4, 5, 7, 8, 9, 10}));
    EXPECT_FALSE(text.contains(QStringLiteral("fatal text")));
}

TEST(Logger, UnknownTagOrEmptyFileKeepsEverything)
{
    for (const QByteArray& logIt : {QByteArray("nonsense\n"), QByteArray()}) {
        writeLogIt(logIt);
        Logger logger(dataFolder());
        logger.log("x.cpp", 1, logFlags(LogError, LogMainWindow), QStringLiteral("kept"));
        logger.log("x.cpp", 1, logFlags(LogError, LogMainWindow), QString());
        EXPECT_EQ(contents(logger.fileName()).count(QStringLiteral("kept")), 1);
        QFile::remove(logger.fileName());
    }
    EXPECT_EQ(logCategoryIds(QStringLiteral("services")), (QVector<int>{12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
    EXPECT_EQ(logCategoryIds(QStringLiteral("app")), (QVector<int>{0, 11, 23}));
    EXPECT_TRUE(logCategoryIds(QStringLiteral("App")).isEmpty());
}

TEST(Logger, EntryFormat)
{
    const QDateTime at(QDate(2012, 7, 2), QTime(9, 5, 3, 7));
    EXPECT_EQ(Logger::formatEntry(at, "src/a.cpp", 42, QStringLiteral("A::b() -> %1 ü")),
              QByteArray("[2012-07-02 09:05:03:07](src/a.cpp:42):\r\n --- A::b() -> %1 \xc3\xbc\r\n\r\n"));
    EXPECT_TRUE(
        Logger::formatEntry(at.addMSecs(116), "f", 1, QStringLiteral("t")).startsWith("[2012-07-02 09:05:03:123]"));
}

TEST(Logger, BannerAndNewFilesInTheSameMinuteAppend)
{
    writeLogIt("");
    Logger first(dataFolder());
    first.log("x.cpp", 1, 0, QStringLiteral("first entry"));
    Logger second(dataFolder());
    second.log("x.cpp", 1, 0, QStringLiteral("second entry"));
    const QString text = contents(second.fileName());
    EXPECT_TRUE(second.fileName().endsWith(QStringLiteral("h.txt")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("/") + QString(69, QLatin1Char('*')) + QStringLiteral("\r\n")));
    EXPECT_EQ(text.count(QStringLiteral("Quorvane Zentavio Desktop Edition")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("first entry")));
    EXPECT_TRUE(text.contains(QStringLiteral("second entry")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[1].size(), 70);
    EXPECT_EQ(lines[2], QStringLiteral("*") + QString(68, QLatin1Char('-')) + QStringLiteral("*"));
    EXPECT_EQ(lines[9], QString(69, QLatin1Char('*')) + QStringLiteral("/"));
    EXPECT_TRUE(lines[10].isEmpty());
}

/// What the user was shown, and whether the file held the entry already at that moment.
struct Shown {
    QStringList texts;
    bool fileHadIt = false;
};
Shown gShown;
QString gLogFile;

bool recordNotice(int flags, const QString& text)
{
    gShown.texts << QStringLiteral("%1 %2").arg(QString::number(static_cast<unsigned>(flags) >> 24, 16), text);
    gShown.fileHadIt = gShown.fileHadIt || contents(gLogFile).contains(text);
    return true;
}

TEST(Logger, FatalAndInformationReachTheUserBeforeTheFile)
{
    writeLogIt("http\n");
    Logger logger(dataFolder());
    gLogFile = logger.fileName();
    ZTV::Settings* settings = ZTV::Settings::instance();
    Logger::setUserNotice(recordNotice);
    logger.log("x.cpp", 1, logFlags(LogFatal, LogHttpServer), QStringLiteral("fatal one"));
    logger.log("x.cpp", 2, logFlags(LogInformation, LogApp), QStringLiteral("info two"));
    logger.log("x.cpp", 3, logFlags(LogError, LogHttpServer), QStringLiteral("error three"));
    Logger::setUserNotice(nullptr);
    ZTV::Settings::destroyInstance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(gShown.texts, (QStringList{QStringLiteral("80 fatal one"), QStringLiteral("4 info two")}));
    EXPECT_FALSE(gShown.fileHadIt);
    const QString text = contents(logger.fileName());
    EXPECT_TRUE(text.contains(QStringLiteral("fatal one")));
    EXPECT_FALSE(text.contains(QStringLiteral("info two"))) << "category 0 is not selected for the file";
    EXPECT_TRUE(text.contains(QStringLiteral("error three")));
}

TEST(Logger, ThreadsWriteWholeEntriesWhileTheFileIsReplaced)
{
    writeLogIt("");
    Logger logger(dataFolder());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < 500; ++i)
                logger.log("t.cpp", t, 0, QStringLiteral("thread %1 entry %2").arg(t).arg(i));
        });
    for (int i = 0; i < 50; ++i)
        logger.openLogFile();
    for (std::thread& thread : threads)
        thread.join();
    const QString text = contents(logger.fileName());
    EXPECT_EQ(text.count(QStringLiteral("](t.cpp:")), text.count(QStringLiteral(" --- thread ")));
}

} // namespace
