#include "common/session/session_file.h"

#include "support/files.h"
#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace ZTV;

namespace {

QString folder()
{
    return QString::fromStdString((test::homePath() / ".ztv/sessions").string()) + QLatin1Char('/');
}

SessionInfo session(const QDateTime& start, int duration, bool clean)
{
    SessionInfo info;
    info.version = QStringLiteral("4.1.0");
    info.buildFlags = qint64(0xA890000000000000ull);
    info.start = quint32(start.toSecsSinceEpoch());
    info.duration = duration;
    info.cleanExit = clean;
    return info;
}

TEST(SessionFile, NameAndByteLayout)
{
    const QDateTime start(QDate(2012, 7, 2), QTime(12, 42, 41));
    const QString path = SessionFile::fileName(folder(), start);
    EXPECT_EQ(path, folder() + QStringLiteral("2012-07-02T12.42.41.session"));
    ASSERT_TRUE(SessionFile::write(path, session(start, 60, true)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 67);
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x00\x00\x00\x20\x00\x5A", 6)));
    EXPECT_EQ(bytes.back(), '\x01');
}

TEST(SessionFile, ContactReadsBackAndIsAbsentOtherwise)
{
    const QDateTime start = QDateTime::currentDateTime();
    const QString path = SessionFile::fileName(folder(), start);
    ASSERT_TRUE(SessionFile::write(path, session(start, 5, false)));
    SessionInfo info;
    ASSERT_TRUE(SessionFile::read(path, info));
    EXPECT_TRUE(info.email.isEmpty());
    EXPECT_EQ(info.buildFlags, -6300535878691323904);
    ASSERT_TRUE(SessionFile::appendContact(path, QStringLiteral("a@b.c"), QStringLiteral("it crashed")));
    ASSERT_TRUE(SessionFile::read(path, info));
    EXPECT_EQ(info.email, QStringLiteral("a@b.c"));
    EXPECT_EQ(info.comment, QStringLiteral("it crashed"));
}

TEST(SessionFile, ClosedSessionsPruneAndClassify)
{
    const QDateTime now = QDateTime::currentDateTime();
    // 13 files, oldest first; the three oldest are pruned unread.
    QStringList paths;
    for (int i = 0; i < 13; ++i) {
        const QDateTime start = now.addSecs(-3600 * (20 - i));
        paths << SessionFile::fileName(folder(), start);
        SessionFile::write(paths.back(), session(start, 10, true));
    }
    const QDateTime killed = now.addSecs(-600 - 60);
    SessionFile::write(SessionFile::fileName(folder(), killed), session(killed, 60, false));
    const QDateTime recent = now.addSecs(-120 - 60);
    SessionFile::write(SessionFile::fileName(folder(), recent), session(recent, 60, false));
    const QByteArray foreign("not a session");
    test::writeFile((folder() + QStringLiteral("2099-01-01T00.00.00.session")).toStdString(),
                    test::Bytes(foreign.begin(), foreign.end()));

    const QVector<SessionFile::Report> reports = SessionFile::closedSessions(folder(), now);
    // 16 files: 6 oldest pruned; of the 10 left, the foreign one is deleted and the recent one skipped.
    ASSERT_EQ(reports.size(), 8);
    EXPECT_EQ(reports.back().exitCode, 1);
    EXPECT_EQ(reports.back().path, SessionFile::fileName(folder(), killed));
    EXPECT_EQ(reports.front().exitCode, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(QFile::exists(paths[i])) << i;
    EXPECT_TRUE(QFile::exists(SessionFile::fileName(folder(), recent)));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("2099-01-01T00.00.00.session")));
}

} // namespace
