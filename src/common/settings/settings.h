#pragma once

#include "common/settings/config_option.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QRect>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

class QDomElement;

namespace ZTV {

/// One row of the usage text: the option words (short form first) and a description.
struct HelpEntry {
    QStringList words;
    QString description;
};

/// Change ids handed to the listeners after a changed configuration file was read again.
enum SettingsChange : int {
    ChangeAutoService = 1,
    ChangeServerPort = 2,
    ChangeLanguage = 3,
    ChangeConfigOption = 4,
};

/// Audio types of the recording formats.
enum AudioType : int { AudioDabClassic = 1, AudioDabPlus = 2, AudioDrm = 3 };

/// The program's one settings object: built-in defaults, the platform settings store (read at construction,
/// written by the setters), the XML configuration file and the command line.
///
/// Created, configured and destroyed in the main thread. Other threads read and set values: texts are guarded
/// by stringsMutex_ and returned by value, single words are atomic.
class Settings {
    Q_DECLARE_TR_FUNCTIONS(Settings)

public:
    /// Told, in the main thread, which kinds of setting a re-read configuration file touched.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void settingsChanged(const QVector<int>& changeIds) = 0;
    };

    static Settings* instance();
    static void destroyInstance();
    /// The singleton or null.
    static Settings* global() { return global_.load(); }

    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Static readers of the platform store, for use before the object exists.
    static int crashHandlingType();
    static QString homecallID();

    // Listeners.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Configuration file, options, command line, help and version.
    bool parseConfigFile();
    int isOptionEnabled(const int& id) const;
    static int parseOptionValue(const QString& text);
    void parseCommandLine(const QStringList& arguments);
    void showHelp();
    void showVersion();
    QString helpText() const;
    static QString versionText();
    static void showTextDialog(const QString& title, const QString& text);
    QString toString() const;

    /// Where theme names from the configuration file and the command line go (the application's theme switch).
    void setThemeSwitch(std::function<void(const QString&)> themeSwitch) { themeSwitch_ = std::move(themeSwitch); }
    /// The application's name as the current theme gives it, for the titles of the help and version windows.
    void setApplicationNameSource(std::function<QString()> source) { applicationNameSource_ = std::move(source); }
    /// The folder searched first for a configuration file named "/...": the program folder by default.
    void setProgramFolder(const QString& folder);

    // Readers.
    QVector<HelpEntry> helpEntries() const;
    bool helpWanted() const { return helpWanted_; }
    bool versionWanted() const { return versionWanted_; }
    QString initialLanguage() const;
    QString homePath() const;
    QString styleRoot() const;
    QString theme() const;
    bool showTimeline() const { return showTimeline_; }
    QString configFileName() const;
    QDateTime configFileTime() const;
    bool homecallConfirmed() const { return homecallConfirmed_; }
    bool homecallActive() const { return homecallActive_; }
    QMap<int, ConfigOption> configOptions() const;
    bool hasGraphicalUI() const { return hasGraphicalUI_; }
    bool hasRemoteService() const { return hasRemoteService_; }
    bool hasAudioService() const { return hasAudioService_; }
    bool showBubbles() const { return showBubbles_; }
    bool isFullscreen() const { return isFullscreen_; }
    bool isBorderless() const { return isBorderless_; }
    QRect fixedGeometry() const;
    bool loopFiles() const { return loopFiles_; }
    bool autoServiceFixed() const { return autoServiceFixed_; }
    int autoEnsembleId() const { return autoEnsembleId_; }
    int autoServiceId() const { return autoServiceId_; }
    int autoComponentId() const { return autoComponentId_; }
    QString recordingDirectory() const;
    int recordingFormat(int audioType) const;
    bool isAudioRecording() const { return isAudioRecording_; }
    int recordingTimelimit() const { return recordingTimelimit_; }
    int decoderMode() const { return decoderMode_; }
    int binauralPreset() const { return binauralPreset_; }
    bool noSurround() const { return noSurround_; }
    bool decodePlayingOnly() const { return decodePlayingOnly_; }
    bool hasRawAudioOutput() const { return hasRawAudioOutput_; }
    bool hasWavAudioOutput() const { return hasWavAudioOutput_; }
    bool noTemplateCache() const { return noTemplateCache_; }
    bool showTemplateInstructions() const { return showTemplateInstructions_; }
    int httpRefreshTime() const { return httpRefreshTime_; }
    int serverPort() const { return serverPort_; }
    QString httpRootUrl() const;

    // Setters: nothing happens for the current value; otherwise logged and written to the store.
    void setCrashHandlingType(const int& type);
    void setHomecallConfirmed(const bool& confirmed);
    void setHomecallActive(const bool& active);
    void setHomecallID(const QString& id);
    void setGuiShowBubbles(const bool& show);
    void setAudioRecordingDirectory(QString folder);
    void setAudioRecordingTimelimit(const int& limit);
    void setAudioRecordingFormat(const int& audioType, const int& format);
    void setIsAudioRecording(const bool& recording);
    void setAudioDecoderMode(const int& mode);
    void setAudioBinauralPreset(const int& preset);
    /// Also sets httpRootUrl; not stored.
    void setServerPort(const int& port);
    void setAudioDecodeAll(const bool& decodeAll);
    void setThemePath(const QString& name);
    void setShowTimeline(bool show) { showTimeline_ = show; }
    void setAutoServiceId(const QString& text, bool fixed);
    /// Cleared where no display exists, so that the windowless paths apply.
    void setHasGraphicalUI(bool graphical) { hasGraphicalUI_ = graphical; }

private:
    void addHelpEntry(QStringList words, const QString& description);
    void setOptionValue(const QString& name, int value, const char* logText);
    QString resolveConfigFile() const;
    void applyConfigElements(const QDomElement& root, QVector<int>& changeIds);

    static std::atomic<Settings*> global_;

    mutable QMutex stringsMutex_; // guards every QString, QMap, QVector, QRect and QDateTime field below
    QVector<HelpEntry> helpEntries_;
    QVector<Listener*> listeners_; // main thread only
    std::atomic<bool> helpWanted_{false};
    std::atomic<bool> versionWanted_{false};
    QString initialLanguage_;
    QString homePath_;
    QString programFolder_;
    QString styleRoot_;
    QString theme_;
    std::atomic<bool> showTimeline_{false};
    QString configFileName_;
    QDateTime configFileTime_;
    QDateTime configFailedTime_; // modification time of a file that failed to read; logged once per time
    std::atomic<bool> homecallConfirmed_{false};
    std::atomic<bool> homecallActive_{true};
    QMap<int, ConfigOption> configOptions_;
    std::atomic<bool> hasGraphicalUI_{true};
    std::atomic<bool> hasRemoteService_{false};
    std::atomic<bool> hasAudioService_{true};
    std::atomic<bool> showBubbles_{true};
    std::atomic<bool> isFullscreen_{false};
    std::atomic<bool> isBorderless_{false};
    QRect fixedGeometry_;
    std::atomic<bool> loopFiles_{true};
    std::atomic<bool> autoServiceFixed_{false};
    std::atomic<int> autoEnsembleId_{-1};
    std::atomic<int> autoServiceId_{-1};
    std::atomic<int> autoComponentId_{-1};
    QString recordingDirectory_;
    std::atomic<int> recordingFormat_[3] = {0, 2, 1};
    std::atomic<bool> isAudioRecording_{false};
    std::atomic<int> recordingTimelimit_{0};
    std::atomic<int> decoderMode_{2};
    std::atomic<int> binauralPreset_{2};
    std::atomic<bool> noSurround_{false};
    std::atomic<bool> decodePlayingOnly_{true};
    std::atomic<bool> hasRawAudioOutput_{false};
    std::atomic<bool> hasWavAudioOutput_{false};
    std::atomic<bool> noTemplateCache_{false};
    std::atomic<bool> showTemplateInstructions_{false};
    std::atomic<int> httpRefreshTime_{1000};
    std::atomic<int> serverPort_{-1};
    QString httpRootUrl_;
    std::function<void(const QString&)> themeSwitch_;
    std::function<QString()> applicationNameSource_;

    QString windowTitle(const QString& what) const;
};

} // namespace ZTV
