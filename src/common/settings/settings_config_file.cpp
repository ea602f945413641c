// The XML configuration file and the configuration options.
#include "common/settings/settings.h"

#include "common/log/logger.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace ZTV {

namespace {

const char kDefaultConfigName[] = "/ztv.cfg";

void appendOnce(QVector<int>& ids, int id)
{
    if (!ids.contains(id))
        ids.append(id);
}

} // namespace

int Settings::parseOptionValue(const QString& text)
{
    if (text == QLatin1String("ON"))
        return 1;
    if (text == QLatin1String("OFF"))
        return 0;
    return text.toInt();
}

void Settings::setOptionValue(const QString& name, int value, const char* logText)
{
    const QMutexLocker locker(&stringsMutex_);
    for (ConfigOption& option : configOptions_) {
        if (option.name != name)
            continue;
        ZTV_LOG(LogDetail, LogSettings, QString::fromLatin1(logText).arg(name).arg(option.value).arg(value));
        option.value = value;
    }
}

QString Settings::resolveConfigFile() const
{
    const QMutexLocker locker(&stringsMutex_);
    // Only the default name is looked up in the two folders; any other name is used as given.
    if (configFileName_ != QLatin1String(kDefaultConfigName))
        return configFileName_;
    QString inProgramFolder = programFolder_ + configFileName_;
    if (QFileInfo::exists(inProgramFolder))
        return inProgramFolder;
    QString inDataFolder = homePath_ + configFileName_;
    if (QFileInfo::exists(inDataFolder))
        return inDataFolder;
    return {};
}

void Settings::applyConfigElements(const QDomElement& root, QVector<int>& changeIds)
{
    for (QDomElement element = root.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        const QString tag = element.tagName();
        const QString text = element.text();
        if (tag == QLatin1String("help")) {
            helpWanted_ = true;
        } else if (tag == QLatin1String("version")) {
            versionWanted_ = true;
        } else if (tag == QLatin1String("language")) {
            const QString language = text.toLower();
            const bool known = language == QLatin1String("de") || language == QLatin1String("en");
            {
                const QMutexLocker locker(&stringsMutex_);
                initialLanguage_ = known ? language : QString();
            }
            appendOnce(changeIds, ChangeLanguage);
        } else if (tag == QLatin1String("option")) {
            if (element.attributes().count() > 0)
                appendOnce(changeIds, ChangeConfigOption);
            setOptionValue(element.attribute(QStringLiteral("name")),
                           parseOptionValue(element.attribute(QStringLiteral("value"))),
                           "Settings::parseConfigFile() -> found configOption tag: '%1' value: %2 -> %3");
        } else if (tag == QLatin1String("serverPort")) {
            appendOnce(changeIds, ChangeServerPort);
            bool ok = false;
            const int port = text.trimmed().toInt(&ok, 0);
            if (!ok) {
                ZTV_LOG(LogWarning, LogSettings,
                        QStringLiteral("Settings::parseConfigFile() -> warning: found faulty serverPort tag"));
                continue;
            }
            ZTV_LOG(LogNone, LogSettings,
                    QStringLiteral("Settings::parseConfigFile() -> found serverPort tag: '%1'").arg(port));
            setServerPort(port);
        } else if (tag == QLatin1String("httpNoTemplateCache")) {
            ZTV_LOG(LogNone, LogSettings,
                    QStringLiteral("Settings::parseConfigFile() -> found httpNoTemplateCache tag"));
            noTemplateCache_ = true;
        } else if (tag == QLatin1String("httpShowTemplateInstructions")) {
            ZTV_LOG(LogNone, LogSettings,
                    QStringLiteral("Settings::parseConfigFile() -> found httpShowTemplateInstructions tag"));
            showTemplateInstructions_ = true;
        } else if (tag == QLatin1String("httpDefaultRefreshTime")) {
            bool ok = false;
            const int time = text.trimmed().toInt(&ok, 0);
            if (!ok) {
                ZTV_LOG(
                    LogWarning, LogSettings,
                    QStringLiteral("Settings::parseConfigFile() -> warning: found faulty httpDefaultRefreshTime tag"));
                continue;
            }
            ZTV_LOG(LogNone, LogSettings,
                    QStringLiteral("Settings::parseConfigFile() -> found httpDefaultRefreshTime tag: '%1'").arg(time));
            httpRefreshTime_ = time;
        } else if (tag == QLatin1String("styleroot")) {
            if (text.isEmpty()) {
                ZTV_LOG(LogWarning, LogSettings,
                        QStringLiteral("Settings::parseConfigFile() -> warning: found empty styleroot tag"));
                continue;
            }
            ZTV_LOG(LogNone, LogSettings,
                    QStringLiteral("Settings::parseConfigFile() -> found styleroot tag, using (styleRoot: '%1')")
                        .arg(text));
            const QMutexLocker locker(&stringsMutex_);
            styleRoot_ = text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
        } else if (tag == QLatin1String("theme")) {
            if (text.isEmpty())
                continue;
            if (themeSwitch_)
                themeSwitch_(text);
            ZTV_LOG(LogNone, LogSettings,
                    QStringLiteral("Settings::parseConfigFile() -> found theme tag, using (theme: '%1')").arg(theme()));
        }
    }
}

bool Settings::parseConfigFile()
{
    bool changed = false;
    const QDateTime lastRead = configFileTime();
    if (lastRead.isValid()) {
        if (QFileInfo(configFileName()).lastModified() == lastRead)
            return false;
        changed = true;
    }

    const QString path = resolveConfigFile();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    {
        const QMutexLocker locker(&stringsMutex_);
        configFileName_ = path;
    }

    // A file that fails is reported once for each of its modification times, not on every tick.
    const QDateTime modified = QFileInfo(path).lastModified();
    const bool reported = [&] {
        const QMutexLocker locker(&stringsMutex_);
        return configFailedTime_.isValid() && configFailedTime_ == modified;
    }();
    const auto fail = [&](LogLevel level, const QString& text, const char* file = __builtin_FILE(),
                          int line = __builtin_LINE()) {
        if (!reported)
            logAt(file, line, level, LogSettings, text);
        const QMutexLocker locker(&stringsMutex_);
        configFailedTime_ = modified;
        return false;
    };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(LogWarning,
                    QStringLiteral("Settings::parseConfigFile() -> warning: could not read xml file: '%1' (no read "
                                   "access?)")
                        .arg(path));
    QDomDocument document;
    if (!document.setContent(&file))
        return fail(LogError,
                    QStringLiteral("Settings::parseConfigFile() -> error: could not parse xml doc structure "));
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("ztv"))
        return fail(LogNone, QStringLiteral("Settings::parseConfigFile() -> parsing ztv config file"));

    QVector<int> changeIds;
    applyConfigElements(root, changeIds);
    {
        const QMutexLocker locker(&stringsMutex_);
        configFileTime_ = modified;
        configFailedTime_ = QDateTime();
    }
    file.close();

    if (changed)
        for (Listener* listener : QVector<Listener*>(listeners_))
            listener->settingsChanged(changeIds);
    return true;
}

} // namespace ZTV
