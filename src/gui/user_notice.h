#pragma once

#include <QMessageBox>

namespace ZTV {

/// Lets the logger show fatal and information entries in a box, always in the main thread: a worker thread's
/// box is queued there and the worker goes on.
void installUserNotice();
void removeUserNotice();

/// A message box, or, without any display, its text on standard error and the given answer.
QMessageBox::StandardButton askUser(QMessageBox::Icon icon, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                    QMessageBox::StandardButton headlessAnswer);

} // namespace ZTV
