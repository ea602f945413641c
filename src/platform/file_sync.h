#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

/// Waits until the data of an open file (and the size that reaches them) is on the disk; false on failure.
bool syncFileData(int descriptor);
/// Waits until the entries of a folder (a file created in it) are on the disk; false on failure.
bool syncFolder(const QString& path);
/// A text that names this run of the operating system: it changes with every boot, so that a file written
/// before a power cut can tell what the page cache may have lost. Empty when the system does not say.
QByteArray bootId();

} // namespace Platform
