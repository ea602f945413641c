#include "common/session/session_file.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace ZTV::SessionFile {

QString fileName(const QString& sessionFolder, const QDateTime& start)
{
    return sessionFolder + start.toString(Qt::ISODate).left(19).replace(QLatin1Char(':'), QLatin1Char('.')) +
           QStringLiteral(".session");
}

bool write(const QString& path, const SessionInfo& info)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_4_8);
    out << QString::fromLatin1(kMagic) << info.version << info.buildFlags << info.start << info.duration
        << info.cleanExit;
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool appendContact(const QString& path, const QString& email, const QString& comment)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_4_8);
    out << email << comment;
    return out.status() == QDataStream::Ok && file.flush();
}

bool read(const QString& path, SessionInfo& info)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_4_8);
    SessionInfo read;
    in >> read.magic;
    if (in.status() != QDataStream::Ok || read.magic != QLatin1String(kMagic))
        return false;
    in >> read.version >> read.buildFlags >> read.start >> read.duration >> read.cleanExit;
    if (in.status() != QDataStream::Ok)
        return false;
    in >> read.email >> read.comment;
    if (in.status() != QDataStream::Ok) {
        read.email.clear();
        read.comment.clear();
    }
    info = read;
    return true;
}

QVector<Report> closedSessions(const QString& sessionFolder, const QDateTime& now)
{
    QVector<Report> reports;
    const QDir folder(sessionFolder);
    const QStringList names = folder.entryList({QStringLiteral("*.session")}, QDir::Files, QDir::Name);
    const auto count = names.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString path = folder.filePath(names[i]);
        if (i < count - kKeptFiles) {
            QFile::remove(path);
            continue;
        }
        Report report;
        report.path = path;
        if (!read(path, report.info)) {
            QFile::remove(path);
            continue;
        }
        if (report.info.cleanExit) {
            report.exitCode = 0;
        } else {
            const qint64 end = qint64(report.info.start) + report.info.duration;
            if (end >= now.toSecsSinceEpoch() - kRunningSeconds)
                continue;
            report.exitCode = 1;
        }
        reports.append(report);
    }
    return reports;
}

QString replyId(const QString& reply)
{
    const auto success = reply.indexOf(QLatin1String("{\"success\":"));
    if (success < 0)
        return {};
    const auto close = reply.indexOf(QLatin1Char('}'), success);
    if (close < 0)
        return {};
    const QString object = reply.mid(success, close - success + 1).trimmed();
    const auto marker = object.indexOf(QLatin1String("\"ID\":"));
    if (marker < 0)
        return {};
    const auto quote = object.indexOf(QLatin1Char('"'), marker + 5);
    if (quote < 0)
        return {};
    auto separator = object.indexOf(QLatin1Char(','), quote);
    if (separator < 0)
        separator = object.indexOf(QLatin1Char('}'), quote);
    if (separator < 0 || separator - quote < 2)
        return {};
    return object.mid(quote + 1, separator - quote - 2).trimmed();
}

} // namespace ZTV::SessionFile
