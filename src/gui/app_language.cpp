// Interface language and theme.
#include "common/log/logger.h"
#include "gui/app.h"

#include <QMutexLocker>
#include <QSettings>

namespace ZTV {

namespace {

struct LanguageRow {
    QLocale::Language language;
    const char* code;
};

const LanguageRow kLanguages[] = {
    {QLocale::French, "fr"},  {QLocale::German, "de"},   {QLocale::Hindi, "hi"},
    {QLocale::Italian, "it"}, {QLocale::Japanese, "ja"}, {QLocale::NorwegianBokmal, "nn"},
    {QLocale::Spanish, "es"}, {QLocale::Turkish, "tr"},  {QLocale::Swedish, "sv"},
};

/// The ten codes that have a translation or are the source language; nothing else is taken, stored or printed.
bool isKnownLanguage(const QString& code)
{
    if (code == QLatin1String("en"))
        return true;
    for (const LanguageRow& row : kLanguages)
        if (code == QLatin1String(row.code))
            return true;
    return false;
}

struct ThemeRow {
    Theme theme;
    const char* folder;
    const char* name;
    const char* title;
};

const ThemeRow kThemes[] = {
    {0, "", "Zentavio", "DAB Zentavio Desktop Edition"},
    {1, "KV", "KV DAB Sonavell", "KV DAB Sonavell"},
    {2, "SQV", "SQV DAB Sonavell", "SQV DAB Sonavell"},
    {4, "LUMERA", "Lumeraton DAB Sonavell", "Lumeraton DAB Sonavell"},
    {8, "WLD", "Quorvane DAB Sonavell", "Quorvane DAB Sonavell"},
    {16, "JQ", "Velquist DAB Sonavell", "Velquist DAB Sonavell"},
    {32, "ORLIX", "ORLIX DAB Sonavell", "ORLIX DAB Sonavell"},
    {64, "PZX", "PZX DAB Sonavell", "PZX DAB Sonavell"},
    {128, "GHN", "GHN DRM Sonavell", "GHN DRM Sonavell"},
    {0x1000000, "DEFAULT_DARK", "Zentavio", "DAB Zentavio Desktop Edition"},
};

constexpr Theme kTimelineTheme = 8;

QString translationFile(const QString& code)
{
    return QStringLiteral(":translations/zentavio_") + code;
}

} // namespace

QString App::languageCode(QLocale::Language language)
{
    for (const LanguageRow& row : kLanguages)
        if (row.language == language)
            return QString::fromLatin1(row.code);
    return QStringLiteral("en");
}

void App::startupLanguage()
{
    QSettings store;
    QString code = store.value(QStringLiteral("language")).toString();
    if (!isKnownLanguage(code)) {
        code = languageCode(QLocale::system().language());
        store.setValue(QStringLiteral("language"), code);
    }
    {
        const QMutexLocker locker(&textsMutex_);
        language_ = code;
    }
    if (code != QLatin1String("en") && translator_.load(translationFile(code)))
        QCoreApplication::installTranslator(&translator_);
}

void App::switchLanguage()
{
    if (settings_ != nullptr && !settings_->initialLanguage().isEmpty())
        switchLanguage(settings_->initialLanguage());
}

void App::switchLanguage(QLocale::Language lang)
{
    switchLanguage(languageCode(lang));
}

void App::switchLanguage(const QString& language)
{
    if (!isKnownLanguage(language) || language == this->language())
        return;
    {
        const QMutexLocker locker(&textsMutex_);
        language_ = language;
    }
    ZTV_LOG(LogDetail, LogApp, QStringLiteral("App::switchLanguage() -> new language: %1").arg(language));
    QSettings().setValue(QStringLiteral("language"), language);
    if (language == QLatin1String("en")) {
        QCoreApplication::removeTranslator(&translator_);
    } else {
        QCoreApplication::removeTranslator(&translator_);
        if (translator_.load(translationFile(language)))
            QCoreApplication::installTranslator(&translator_);
    }
    emit retranslate();
}

void App::settingsChanged(const QVector<int>& changeIds)
{
    if (changeIds.contains(ChangeLanguage) && settings_ != nullptr && !settings_->initialLanguage().isEmpty())
        invokeLater(DelayedInvocation(this, QByteArrayLiteral("1switchLanguage()"), 0));
}

void App::applyTheme(Theme theme)
{
    if (theme == currentTheme_)
        return;
    currentTheme_ = theme;
    if (settings_ != nullptr)
        settings_->setShowTimeline(false);
    const ThemeRow* row = &kThemes[0];
    for (const ThemeRow& candidate : kThemes)
        if (candidate.theme == theme)
            row = &candidate;
    {
        const QMutexLocker locker(&textsMutex_);
        applicationName_ = QString::fromLatin1(row->name);
        fullTitle_ = QString::fromLatin1(row->title);
    }
    if (settings_ != nullptr) {
        settings_->setThemePath(QString::fromLatin1(row->folder));
        if (theme == kTimelineTheme)
            settings_->setShowTimeline(true);
    }
    emit retranslate();
}

void App::switchTheme(ZTV::Theme theme)
{
    if (themeMask_ == 0xFFFFFFFFu || theme == 0 || (themeMask_ & theme) != 0)
        applyTheme(theme);
}

void App::switchTheme(const QString& theme)
{
    for (const ThemeRow& row : kThemes) {
        if (row.theme != 0 && theme == QLatin1String(row.folder)) {
            switchTheme(row.theme);
            return;
        }
    }
    applyTheme(0);
}

} // namespace ZTV
