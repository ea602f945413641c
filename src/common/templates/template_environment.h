#pragma once

#include <QString>
#include <QVector>
#include <utility>

namespace ZTV {

/// The settings and application values a template reads, taken once per operation.
struct TemplateEnvironment {
    QString styleRoot;
    QString themePath;
    bool noTemplateCache = false;
    bool showInstructions = false;
    int refreshTime = 1000;
    bool hasAudio = true;
    QVector<std::pair<QString, bool>> options; ///< configuration options by ascending id: name, enabled
    QString language;
    QString applicationNameFull;
};

TemplateEnvironment templateEnvironment();
/// The interface language and the application's full name that every page shows; set by the application
/// at start-up and after each language or theme change. Any thread.
void setTemplateApplicationValues(const QString& language, const QString& fullName);
/// The file of a template name (without its leading "/") in the style root, the theme or the resources.
QString templateResourcePath(const TemplateEnvironment& environment, const QString& name);

constexpr int kTemplateLogError = 0x40000000;
/// Logs in the category of the template engine; the entry names the caller's file and line.
void templateLog(int level, const QString& text, const char* file = __builtin_FILE(), int line = __builtin_LINE());

} // namespace ZTV
