#pragma once

#include <QByteArray>
#include <QString>

namespace ZTV {

/// The name under which a MOT object is served: runs of characters other than ASCII letters, digits, "."
/// and "/" become one "_", a leading "/" goes, and ".." segments are dropped (names become URLs).
QString motFileName(const QString& contentName);
/// A requested name read as a stored one: percent-decoded, then made safe as motFileName does.
QString motRequestedName(const QString& requested);
/// Drops "." and ".." segments and empty segments of a slash-separated name.
QString withoutDotSegments(const QString& name);
/// Rewrites the quoted absolute values of href and src attributes so that they start with prefix; works on
/// the bytes as they are, so any character encoding survives.
QByteArray rewriteLinks(const QByteArray& html, const QString& prefix);

} // namespace ZTV
