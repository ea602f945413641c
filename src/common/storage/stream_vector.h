#pragma once

#include <QDataStream>
#include <QVector>

namespace ZTV {

/// A vector in its stream form: quint32 count, then the elements.
template <typename T>
void writeVector(QDataStream& stream, const QVector<T>& items)
{
    stream << static_cast<quint32>(items.size());
    for (const T& item : items)
        stream << item;
}

/// Reads a vector in its stream form. A stored count is not trusted: nothing is reserved by it, reading stops at
/// the first stream error, and only elements read whole are kept. Returns whether the stream is still good.
template <typename T>
bool readVector(QDataStream& stream, QVector<T>& items)
{
    items.clear();
    quint32 count = 0;
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        T item{};
        stream >> item;
        if (stream.status() != QDataStream::Ok)
            break;
        items.append(std::move(item));
    }
    return stream.status() == QDataStream::Ok;
}

} // namespace ZTV
