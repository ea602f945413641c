// The command line, the usage and version texts and the settings dump.
#include "common/settings/command_line_args.h"
#include "common/settings/settings.h"

#include "common/log/logger.h"
#include "common/tools/codec_library_text.h"

#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cstdio>

namespace ZTV {

namespace {

constexpr int kHelpLineWidth = 77;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QFont fixedFont()
{
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

void writeDebug(const QString& text)
{
    std::fprintf(stderr, "%s", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

/// Breaks a description into lines of at most width characters, indented by the words column after the first;
/// a tab counts as a blank and a line feed ends a line.
QString wrapDescription(QString text, int width, int indent)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (text.isEmpty())
        return QStringLiteral("\n");
    if (text.size() <= width && !text.contains(QLatin1Char('\n')))
        return text + QStringLiteral("\n\n");

    QStringList lines;
    for (QString rest : text.split(QLatin1Char('\n'))) {
        while (rest.size() > width) {
            const auto cut = rest.lastIndexOf(QLatin1Char(' '), width);
            if (cut <= 0) {
                lines << rest.left(width);
                rest = rest.mid(width);
            } else {
                lines << rest.left(cut);
                rest = rest.mid(cut + 1);
            }
        }
        lines << rest;
    }
    const bool endsWithLineFeed = text.endsWith(QLatin1Char('\n'));
    if (endsWithLineFeed)
        lines.removeLast();
    QString out;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
        out += lines[i];
    }
    return out + (endsWithLineFeed ? QStringLiteral("\n") : QStringLiteral("\n\n"));
}

} // namespace

void Settings::addHelpEntry(QStringList words, const QString& description)
{
    const QMutexLocker locker(&stringsMutex_);
    helpEntries_.append(HelpEntry{std::move(words), description});
}

void Settings::parseCommandLine(const QStringList& arguments)
{
    ZTV_LOG(LogNone, LogSettings, QStringLiteral("Settings::parseCommandLine()"));
    CommandLineArgs args(arguments);

    addHelpEntry({QStringLiteral("-cfg FILENAME")}, QStringLiteral("specifies config filename"));
    QString configName;
    if (args.takeString(QStringLiteral("-cfg"), configName)) {
        const QMutexLocker locker(&stringsMutex_);
        configFileName_ = configName;
    }
    parseConfigFile();

    addHelpEntry({QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("/?")},
                 QStringLiteral("show this usage information"));
    if (!helpWanted_)
        helpWanted_ = args.takeFlag(QStringLiteral("--help")) || args.takeFlag(QStringLiteral("-h")) ||
                      args.takeFlag(QStringLiteral("/?"));

    addHelpEntry({QStringLiteral("-v"), QStringLiteral("--version"), QStringLiteral("/v")},
                 QStringLiteral("show version and build date"));
    if (!versionWanted_)
        versionWanted_ = args.takeFlag(QStringLiteral("--version")) || args.takeFlag(QStringLiteral("-v")) ||
                         args.takeFlag(QStringLiteral("/v"));

    addHelpEntry({QStringLiteral("-l"), QStringLiteral("--language LANG")},
                 QStringLiteral("set initial language at startup, overriding previously prefered language "
                                "LANG=[de|en] (default: none - will use system locale to determine at first startup)"));
    {
        QString language = initialLanguage();
        if (!args.takeString(QStringLiteral("--language"), language))
            args.takeString(QStringLiteral("-l"), language);
        language = language.toLower();
        if (language != QLatin1String("de") && language != QLatin1String("en"))
            language.clear();
        const QMutexLocker locker(&stringsMutex_);
        initialLanguage_ = language;
    }

    QString name;
    QString value;
    while (args.takeStrings2(QStringLiteral("-o"), name, value))
        setOptionValue(name, parseOptionValue(value),
                       "Settings::parseCommandLine() -> found configOption tag: '%1' value: %2 -> %3");

    addHelpEntry({QStringLiteral("-sr"), QStringLiteral("--style-root DIR")},
                 QStringLiteral("specifies style directory"));
    QString root;
    while (args.takeString(QStringLiteral("--style-root"), root) || args.takeString(QStringLiteral("-sr"), root)) {
        if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        const QMutexLocker locker(&stringsMutex_);
        styleRoot_ = root;
    }

    QString themeName;
    while (args.takeString(QStringLiteral("--theme"), themeName) || args.takeString(QStringLiteral("-t"), themeName))
        if (!themeName.isEmpty() && themeSwitch_)
            themeSwitch_(themeName);

    addHelpEntry({QStringLiteral("-fs"), QStringLiteral("--fullscreen")},
                 QStringLiteral("the window will be started in fullscreen mode (ignores borderless and "
                                "fixed-geometry)"));
    if (!isFullscreen_)
        isFullscreen_ = args.takeFlag(QStringLiteral("--fullscreen")) || args.takeFlag(QStringLiteral("-fs"));

    addHelpEntry({QStringLiteral("-bl"), QStringLiteral("--borderless")},
                 QStringLiteral("the window will be borderless"));
    if (!isBorderless_)
        isBorderless_ = args.takeFlag(QStringLiteral("--borderless")) || args.takeFlag(QStringLiteral("-bl"));

    addHelpEntry({QStringLiteral("-fg"), QStringLiteral("--fixed-geometry")},
                 QStringLiteral("the window will be set to given geometry position and size, parameters:\n\n"
                                "             X Y WIDTH HEIGHT\n   e.g: '-fg 0 0  1600   1024'"));
    QRect rect;
    if (args.takeRect(QStringLiteral("--fixed-geometry"), rect) || args.takeRect(QStringLiteral("-fg"), rect)) {
        const QMutexLocker locker(&stringsMutex_);
        fixedGeometry_ = rect;
    }

    addHelpEntry({QStringLiteral("-hp"), QStringLiteral("--http-port")},
                 QStringLiteral("the port to open the local http server on (default: random[30000;60000])"));
    int port = serverPort_;
    if (!args.takeInt(QStringLiteral("--http-port"), port))
        args.takeInt(QStringLiteral("-hp"), port);
    setServerPort(port);

    ZTV_LOG(LogDetail, LogSettings, QStringLiteral("Settings:\r\n") + toString());
}

QString Settings::helpText() const
{
    QString text = versionText() + QStringLiteral("\nAvailable options: (SYNTAX: OPTION PARAM1 PARAM2 .. PARAMN)\n\n");
    const QVector<HelpEntry> entries = helpEntries();
    int widest = 0;
    for (const HelpEntry& entry : entries) {
        int width = -2;
        for (const QString& word : entry.words)
            width += int(word.size()) + 3;
        widest = std::max(widest, width);
    }
    const int column = widest + 3;
    const int lineWidth = kHelpLineWidth - widest;
    if (lineWidth < 0) {
        text += QStringLiteral(" internal error, please contact developer\n");
    } else {
        for (const HelpEntry& entry : entries) {
            QString words;
            for (int i = 0; i < entry.words.size(); ++i)
                words += (i > 0 ? QStringLiteral(" |") : QString()) + QLatin1Char(' ') + entry.words[i];
            text += words.leftJustified(column, QLatin1Char(' '));
            text += wrapDescription(entry.description, lineWidth, column);
        }
    }
    text += logHelpText();
    return text;
}

void Settings::showHelp()
{
    ZTV_LOG(LogNone, LogSettings, QStringLiteral("Settings::showHelp()"));
    const QString text = helpText();
    if (hasGraphicalUI())
        showTextDialog(windowTitle(tr("Help")), text);
    else
        writeDebug(text);
}

QString Settings::windowTitle(const QString& what) const
{
    const QString name = applicationNameSource_ ? applicationNameSource_() : QCoreApplication::applicationName();
    return name + QStringLiteral(" - ") + what;
}

QString Settings::versionText()
{
    return QStringLiteral("DAB Zentavio Desktop Edition (Version: ") + QCoreApplication::applicationVersion() +
           QStringLiteral(" Date: ") + QLatin1String(__DATE__) +
           QStringLiteral(")\n"
                          "\n"
                          "Features\n"
                          "  Audio       : enabled\n"
                          "  Gui         : enabled\n"
                          "  Remote      : disabled\n"
                          "  Statistics  : disabled\n"
                          "  DAB-USB     : enabled\n"
                          "\n"
                          "Linked Libs\n"
                          "  Qt          : ") +
           QLatin1String(qVersion()) +
           QStringLiteral("\n"
                          "  RUZ Decoder : 2012-06-19_v1.5.5\n"
                          "  DAB Decoder : 2012-05-15_v1.0.4\n"
                          "  Audio       : ") +
           codecLibraryText() + QStringLiteral("\n\n\n");
}

void Settings::showVersion()
{
    ZTV_LOG(LogNone, LogSettings, QStringLiteral("Settings::showVersion()"));
    if (!hasGraphicalUI()) {
        writeDebug(versionText());
        return;
    }
    QMessageBox box(QMessageBox::Information, windowTitle(tr("Version")), versionText(), QMessageBox::Ok);
    box.setFont(fixedFont());
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(640, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    box.exec();
}

void Settings::showTextDialog(const QString& title, const QString& text)
{
    QDialog dialog;
    dialog.setWindowTitle(title);
    dialog.setFixedWidth(640);
    dialog.setMinimumHeight(420);
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new QPlainTextEdit(text, &dialog);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    field->setFont(fixedFont());
    layout->addWidget(field);
    auto* ok = new QPushButton(QStringLiteral("Ok"), &dialog);
    ok->setFixedWidth(120);
    ok->setDefault(true);
    ok->setFocus();
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    dialog.show();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int before = dialog.height();
        const int height = screen->availableGeometry().height() - 90;
        dialog.resize(dialog.width(), height);
        dialog.move(dialog.x(), dialog.y() - (height - before) / 2);
    }
    dialog.exec();
}

QString Settings::toString() const
{
    const QMutexLocker locker(&stringsMutex_);
    QString options;
    for (const ConfigOption& option : configOptions_)
        if (option.value != 0)
            options += option.name.toLower() + QLatin1Char(' ');
    const QString geometry = fixedGeometry_.isValid() ? QStringLiteral("true (pos:%1,%2) (size:%3,%4)")
                                                            .arg(fixedGeometry_.x())
                                                            .arg(fixedGeometry_.y())
                                                            .arg(fixedGeometry_.width())
                                                            .arg(fixedGeometry_.height())
                                                      : QStringLiteral("false");
    const auto hex = [](int value) { return QString::number(static_cast<quint32>(value), 16); };
    const QStringList lines = {
        QStringLiteral(" - initialLanguage     : ") +
            (initialLanguage_.isEmpty() ? QStringLiteral("none") : initialLanguage_),
        QStringLiteral(" - homePath            : ") + homePath_,
        QStringLiteral(" - styleRoot           : ") + styleRoot_,
        QStringLiteral(" - theme               : ") + (theme_.isEmpty() ? QStringLiteral("default") : theme_),
        QStringLiteral(" - configFileName      : ") + configFileName_,
        QStringLiteral(" - config options      : ") + options,
        QStringLiteral(" - hasGraphicalUI      : ") + boolText(hasGraphicalUI_),
        QStringLiteral(" - hasRemoteService    : ") + boolText(hasRemoteService_),
        QStringLiteral(" - hasAudioService     : ") + boolText(hasAudioService_),
        QStringLiteral(" - isFullscreen        : ") + boolText(isFullscreen_),
        QStringLiteral(" - isBorderless        : ") + boolText(isBorderless_),
        QStringLiteral(" - fixedGeometry       : ") + geometry,
        QStringLiteral(" - loopFiles           : ") + boolText(loopFiles_),
        QStringLiteral(" - autoServiceId       : 0x") + hex(autoEnsembleId_) + QStringLiteral(":0x") +
            hex(autoServiceId_) + (autoServiceFixed_ ? QStringLiteral(" (fixed)") : QString()),
        QStringLiteral(" - noSurround          : ") + boolText(noSurround_),
        QStringLiteral(" - hasRawAudioOutput   : ") + boolText(hasRawAudioOutput_),
        QStringLiteral(" - hasWavAudioOutput   : ") + boolText(hasWavAudioOutput_),
        QStringLiteral(" - http-port           : ") +
            (serverPort_ == -1 ? QStringLiteral("random") : QString::number(serverPort_)),
        QStringLiteral(" - noTemplateCache     : ") + boolText(noTemplateCache_),
        QStringLiteral(" - showTemplateInstr.  : ") + boolText(showTemplateInstructions_),
        QStringLiteral(" - http-refresh-time   : ") + QString::number(httpRefreshTime_),
        QStringLiteral(" - http-root-url       : ") + httpRootUrl_,
    };
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace ZTV
