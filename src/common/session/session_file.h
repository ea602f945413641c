#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ZTV {

/// The fields of one session file.
struct SessionInfo {
    QString magic;
    QString version;
    qint64 buildFlags = 0;
    quint32 start = 0;   // seconds since 1970-01-01 UTC
    qint32 duration = 0; // seconds from the start to the last rewrite
    bool cleanExit = false;
    QString email;   // appended by the crash reporter
    QString comment; // appended by the crash reporter
};

/// Session files: data folder + "/sessions/" + start as "yyyy-MM-ddThh.mm.ss" + ".session".
namespace SessionFile {

inline constexpr char kMagic[] = "ZTV-SESSION-v1.0";
/// A session without a clean exit whose last rewrite is this recent may still be running.
inline constexpr int kRunningSeconds = 180;
/// Only the newest session files are kept.
inline constexpr int kKeptFiles = 10;

QString fileName(const QString& sessionFolder, const QDateTime& start);

/// Writes fields 1 to 6 through a temporary file, so that an interrupted write leaves the earlier file whole.
bool write(const QString& path, const SessionInfo& info);

/// Appends the crash reporter's e-mail address and comment.
bool appendContact(const QString& path, const QString& email, const QString& comment);

/// False when the file cannot be opened or its magic is wrong; fields 7 and 8 read empty when absent.
bool read(const QString& path, SessionInfo& info);

/// One closed session to report.
struct Report {
    QString path;
    SessionInfo info;
    int exitCode = 0; // 0 clean exit, 1 otherwise
};

/// Prunes the session folder (all but the newest files, unreadable and foreign files) and returns the sessions
/// that have ended: cleanly, or without a rewrite for more than three minutes.
QVector<Report> closedSessions(const QString& sessionFolder, const QDateTime& now);

/// The installation id in the report server's reply ({"success":..., "ID":"..."}); empty when there is none.
QString replyId(const QString& reply);

} // namespace SessionFile

} // namespace ZTV
