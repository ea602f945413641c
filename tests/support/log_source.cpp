#include "support/log_source.h"

#include <QRegularExpression>
#include <filesystem>
#include <fstream>

#include "support/files.h"

namespace test {

std::string loggedSourceLine(const QString& log, const QString& text)
{
    // An entry: "(file:line):" at the end of its header line, then " --- " and the text.
    const QRegularExpression entry(QStringLiteral("\\(([^()\\r\\n]+):(\\d+)\\):\r\n --- ") +
                                   QRegularExpression::escape(text));
    const QRegularExpressionMatch found = entry.match(log);
    if (!found.hasMatch())
        return {};
    std::filesystem::path path = found.captured(1).toStdString();
    if (path.is_relative())
        path = binPath("zentavio").parent_path().parent_path() / path;
    std::ifstream source(path);
    std::string line;
    for (int number = found.captured(2).toInt(); number > 0 && std::getline(source, line);)
        --number;
    return source ? line : std::string();
}

} // namespace test
