#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace test {

/// A virtual X server on a display number of its own while the object lives; name() is empty without
/// one, or without xdotool to drive it.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    QString name() const { return name_; }
    /// Runs an X tool on this display and gives its output.
    QByteArray run(const QString& tool, const QStringList& arguments) const;

private:
    QString name_;
    QProcess process_;
};

} // namespace test
