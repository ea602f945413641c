#pragma once

#include <QtGlobal>

class QObject;

namespace ZTV {

/// Queues the application's theme switch by value, the slot switchTheme(Theme) that keeps to the mask of
/// the themes that may be offered; the switch by folder name would take every number for an unknown name.
/// False when the application has no such slot.
bool queueThemeSwitch(QObject* application, quint32 theme);

} // namespace ZTV
