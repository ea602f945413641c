#include "common/storage/storage.h"

#include "common/log/logger.h"

#include <QDir>

namespace ZTV {

namespace {

const char kMagic[] = "ZTV-STORAGE";

} // namespace

Storage::Storage(const QString& folder, const QString& fileName, const quint32& kind)
    : folder_(folder), file_(folder + fileName), kind_(kind)
{
    stream_.setVersion(QDataStream::Qt_4_8);
    setReadMode();
}

Storage::~Storage()
{
    closeStream();
    if (saveFile_)
        saveFile_->cancelWriting();
}

void Storage::closeStream()
{
    stream_.setDevice(nullptr);
    file_.close();
}

bool Storage::setReadMode()
{
    closeStream();
    valid_ = false;
    if (!file_.open(QIODevice::ReadOnly))
        return false;
    stream_.resetStatus();
    stream_.setDevice(&file_);
    QString magic;
    quint32 kind = 0;
    stream_ >> magic >> formatVersion_ >> kind;
    valid_ =
        stream_.status() == QDataStream::Ok && magic == QLatin1String(kMagic) && formatVersion_ != 0 && kind == kind_;
    return true;
}

bool Storage::setWriteMode(const quint32& version)
{
    closeStream();
    formatVersion_ = version;
    QDir().mkpath(folder_);
    saveFile_ = std::make_unique<QSaveFile>(file_.fileName());
    if (!saveFile_->open(QIODevice::WriteOnly)) {
        ZTV_LOG(LogError, LogStorage,
                QStringLiteral("Storage::setWriteMode -> error: could not open storage file to write into (filename: "
                               "%1)")
                    .arg(file_.fileName()));
        saveFile_.reset();
        return false;
    }
    stream_.resetStatus();
    stream_.setDevice(saveFile_.get());
    stream_ << QString::fromLatin1(kMagic) << formatVersion_ << kind_;
    return true;
}

bool Storage::commitWrite()
{
    const bool streamed = stream_.status() == QDataStream::Ok;
    stream_.setDevice(nullptr);
    if (!saveFile_)
        return false;
    bool committed = false;
    // On a full disk the first write that fails may still be taken in part without an error: only a file
    // that holds every byte replaces the earlier one.
    const bool whole = streamed && saveFile_->flush() && saveFile_->size() == saveFile_->pos();
    if (whole)
        committed = saveFile_->commit();
    else
        saveFile_->cancelWriting();
    saveFile_.reset();
    if (!committed)
        ZTV_LOG(LogError, LogStorage,
                QStringLiteral("Storage::commitWrite -> error: could not write storage file (filename: %1)")
                    .arg(file_.fileName()));
    return committed;
}

} // namespace ZTV
