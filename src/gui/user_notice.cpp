#include "gui/user_notice.h"

#include "common/log/logger.h"
#include "gui/app.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace ZTV {

namespace {

void showEntry(int flags, const QString& text)
{
    const bool fatal = (static_cast<unsigned>(flags) & LogFatal) != 0;
    const QString title =
        QStringLiteral("Zentavio - ") + (fatal ? App::tr("Application Error") : App::tr("Information"));
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.exec();
}

bool showInMainThread(int flags, const QString& text)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return false;
    if (QThread::currentThread() == application->thread())
        showEntry(flags, text);
    else
        QMetaObject::invokeMethod(
            application, [flags, text] { showEntry(flags, text); }, Qt::QueuedConnection);
    return true;
}

} // namespace

void installUserNotice()
{
    Logger::setUserNotice(showInMainThread);
}

void removeUserNotice()
{
    Logger::setUserNotice(nullptr);
}

QMessageBox::StandardButton askUser(QMessageBox::Icon icon, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                    QMessageBox::StandardButton headlessAnswer)
{
    const App* application = app();
    if (application == nullptr || application->isHeadless()) {
        std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
        return headlessAnswer;
    }
    QMessageBox box(icon, title, text, buttons);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace ZTV
