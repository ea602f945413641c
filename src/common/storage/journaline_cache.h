#pragma once

#include "common/storage/storage.h"

#include <QByteArray>

namespace ZTV {

/// The Journaline decoder's object cache: one byte array.
class JournalineCache : public Storage {
public:
    JournalineCache(const QString& folder, const QString& fileName);
    bool isValid() const override { return valid_; }
    void read(QByteArray& cache);
    bool write(const QByteArray& cache);
};

} // namespace ZTV
