#pragma once

#include <QString>

#include "rtkdab.h"

namespace ZTV {

/// The entry points of the stick library, resolved by `rtkLoadLibrary`. Process-wide.
struct RtkLibrary {
    int (*addServiceCom)(int, int, int, int, int, int, int, int, int) = nullptr;
    int (*changeSCOrg)(int, int, int, int, int, int, int, int, int) = nullptr;
    int (*closeDevice)() = nullptr;
    int (*debugCMD)(int, int*) = nullptr;
    int (*delServiceCom)(int, int, int, int, int, int, int, int, int) = nullptr;
    int (*getFreqAndBW)(int*, int*) = nullptr;
    int (*getSignalLock)(int*) = nullptr;
    int (*getSignalPresent)(int*) = nullptr;
    int (*getSignalQuality)(int*) = nullptr;
    int (*getSignalStrength)(int*) = nullptr;
    int (*getTunerRange)(int*, int*) = nullptr;
    int (*openDevice)() = nullptr;
    int (*setFICCallBack)(RtdabFicCallback) = nullptr;
    int (*setFreqAndBW)(int, int) = nullptr;
    int (*setMSCCallBack)(RtdabMscCallback) = nullptr;
    int (*setPacketCallBack)(RtdabPacketCallback) = nullptr;
    int (*setStreamDataCallBack)(RtdabStreamDataCallback) = nullptr;
    int (*start)() = nullptr;
    int (*stop)() = nullptr;
    /// Optional: a library without it reports no model code.
    int (*getModelCode)(int*) = nullptr;
};

/// The resolved entry points; valid while `rtkIsLibraryLoaded`.
const RtkLibrary& rtkLibrary();

/// Adds a reference and loads "libRTKDAB.so" from `directory` (the program folder when empty).
bool rtkLoadLibrary(const QString& directory = QString());
bool rtkIsLibraryLoaded();
/// Drops one reference; frees the library at the last one and returns true then.
bool rtkUnloadLibrary();
/// Drops every reference and frees the library.
void rtkUnloadLibraryCompletely();
QString rtkStatusText(int status);

} // namespace ZTV
