#pragma once

#include <QString>
#include <string>

namespace test {

/// The text of the source line that the log entry starting with text names, or "" when there is no such
/// entry; the build names its sources relative to its own folder.
std::string loggedSourceLine(const QString& log, const QString& text);

} // namespace test
