#pragma once

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>

namespace ZTV {

/// Kinds of cache file.
enum StorageKind : quint32 { StorageJournaline = 0, StorageDabEnsembles = 1, StorageScheduler = 2 };

/// Base of the cache files: header "ZTV-STORAGE", format version, kind, then the cache's payload on the data
/// stream (Qt data stream version 12, big-endian). Writing goes to a temporary file that replaces the cache only
/// once it is complete, so a failed write leaves the earlier file whole. One thread at a time; no lock.
class Storage {
public:
    static constexpr quint32 kFormatVersion = 1;

    /// Opens folder + fileName (folder ends with "/") for reading at once.
    Storage(const QString& folder, const QString& fileName, const quint32& kind);
    virtual ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    virtual bool isValid() const = 0;

    /// (Re)opens the file for reading and reads the header; false when it cannot be opened.
    bool setReadMode();
    /// Starts a new file and writes the header; false (logged) when it cannot be opened.
    bool setWriteMode(const quint32& version);

    quint32 formatVersion() const { return formatVersion_; }
    QString fileName() const { return file_.fileName(); }

protected:
    /// Ends a write: true only when the complete file has replaced the earlier one (logged otherwise).
    bool commitWrite();
    /// Whether the stream is attached to a file opened for reading.
    bool isReading() const { return stream_.device() == &file_; }
    void closeStream();

    bool valid_ = false;
    quint32 formatVersion_ = 0;
    QDataStream stream_;
    QString folder_;
    QFile file_;
    quint32 kind_;

private:
    std::unique_ptr<QSaveFile> saveFile_;
};

} // namespace ZTV
