#include "gui/app.h"
#include "gui/window/web_view.h"
#include "platform/crash_handler.h"
#include "platform/processes.h"
#include "ztv_resources.h"

int main(int argc, char** argv)
{
    Platform::ignoreBrokenPipes();
    // A process started by the crash handler inherits the crashing signal blocked.
    Platform::unblockCrashSignals();
    // Without any display Qt would abort: the program then runs offscreen and windowless.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ztvInitResources();

    bool gui = true;
    ZTV::App app(gui, argc, argv);
    if (!app.init())
        return app.startupExitCode();
    const ZTV::Settings* settings = ZTV::Settings::global();
    if (settings == nullptr || !settings->hasGraphicalUI()) {
        Platform::ensureCrashHandler();
        return QApplication::exec();
    }
    ZTV::WebView window;
    window.show();
    app.connectServiceManager();
    // The engine installs signal handlers of its own while it starts.
    Platform::ensureCrashHandler();
    return QApplication::exec();
}
