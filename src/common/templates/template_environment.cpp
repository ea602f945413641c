#include "common/templates/template_environment.h"

#include <QMutex>
#include <QMutexLocker>

#include "common/log/logger.h"
#include "common/settings/settings.h"
#include "common/tools/resource_path.h"

namespace ZTV {

namespace {

QMutex applicationMutex;
QString applicationLanguage = QStringLiteral("en");                           // guarded by applicationMutex
QString applicationFullName = QStringLiteral("DAB Zentavio Desktop Edition"); // guarded by applicationMutex

} // namespace

void setTemplateApplicationValues(const QString& language, const QString& fullName)
{
    const QMutexLocker lock(&applicationMutex);
    applicationLanguage = language;
    applicationFullName = fullName;
}

TemplateEnvironment templateEnvironment()
{
    TemplateEnvironment environment;
    {
        const QMutexLocker lock(&applicationMutex);
        environment.language = applicationLanguage;
        environment.applicationNameFull = applicationFullName;
    }
    const Settings* settings = Settings::global();
    if (!settings)
        return environment;
    environment.styleRoot = settings->styleRoot();
    environment.themePath = settings->theme();
    environment.noTemplateCache = settings->noTemplateCache();
    environment.showInstructions = settings->showTemplateInstructions();
    environment.refreshTime = settings->httpRefreshTime();
    environment.hasAudio = settings->hasAudioService();
    const QMap<int, ConfigOption> options = settings->configOptions();
    for (const ConfigOption& option : options)
        environment.options.append({option.name, option.value != 0});
    return environment;
}

QString templateResourcePath(const TemplateEnvironment& environment, const QString& name)
{
    return Common::Tools::resolveResourcePath(environment.styleRoot, environment.themePath, name);
}

void templateLog(int level, const QString& text, const char* file, int line)
{
    logAt(file, line, static_cast<LogLevel>(static_cast<unsigned>(level)), LogTemplates, text);
}

} // namespace ZTV
