#include "receiver/rtk_library.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace ZTV {
namespace {

constexpr const char* kLibraryName = "libRTKDAB.so";

struct LibraryState {
    std::mutex mutex; // guards every field
    void* module = nullptr;
    bool loaded = false;
    int references = 0;
    RtkLibrary entries;
};

LibraryState& state()
{
    static LibraryState library;
    return library;
}

template <typename Function>
bool resolve(void* module, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(module, name));
    return function != nullptr;
}

bool resolveAll(void* module, RtkLibrary& entries)
{
    // In the order of the stick library's interface.
    return resolve(module, "RTDAB_AddServiceCom", entries.addServiceCom) &&
           resolve(module, "RTDAB_ChangeSCOrg", entries.changeSCOrg) &&
           resolve(module, "RTDAB_CloseDevice", entries.closeDevice) &&
           resolve(module, "RTDAB_DebugCMD", entries.debugCMD) &&
           resolve(module, "RTDAB_DelServiceCom", entries.delServiceCom) &&
           resolve(module, "RTDAB_GetFreqAndBW", entries.getFreqAndBW) &&
           resolve(module, "RTDAB_GetSignalLock", entries.getSignalLock) &&
           resolve(module, "RTDAB_GetSignalPresent", entries.getSignalPresent) &&
           resolve(module, "RTDAB_GetSignalQuality", entries.getSignalQuality) &&
           resolve(module, "RTDAB_GetSignalStrength", entries.getSignalStrength) &&
           resolve(module, "RTDAB_GetTunerRange", entries.getTunerRange) &&
           resolve(module, "RTDAB_OpenDevice", entries.openDevice) &&
           resolve(module, "RTDAB_SetFICCallBack", entries.setFICCallBack) &&
           resolve(module, "RTDAB_SetFreqAndBW", entries.setFreqAndBW) &&
           resolve(module, "RTDAB_SetMSCCallBack", entries.setMSCCallBack) &&
           resolve(module, "RTDAB_SetPacketCallBack", entries.setPacketCallBack) &&
           resolve(module, "RTDAB_SetStreamDataCallBack", entries.setStreamDataCallBack) &&
           resolve(module, "RTDAB_Start", entries.start) && resolve(module, "RTDAB_Stop", entries.stop);
}

void freeModule(LibraryState& library)
{
    if (library.module != nullptr)
        dlclose(library.module);
    library.module = nullptr;
    library.loaded = false;
    library.entries = RtkLibrary{};
}

} // namespace

const RtkLibrary& rtkLibrary()
{
    return state().entries;
}

bool rtkLoadLibrary(const QString& directory)
{
    LibraryState& library = state();
    const std::lock_guard lock(library.mutex);
    ++library.references;
    if (library.module != nullptr)
        return library.loaded;
    const QString folder = directory.isEmpty() ? QCoreApplication::applicationDirPath() : directory;
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kLibraryName)).toLocal8Bit();
    library.module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (library.module == nullptr) {
        std::printf("%s\n", dlerror());
        return false;
    }
    if (!resolveAll(library.module, library.entries)) {
        library.entries = RtkLibrary{};
        return false;
    }
    resolve(library.module, "RTDAB_GetModelCode", library.entries.getModelCode);
    library.loaded = true;
    return true;
}

bool rtkIsLibraryLoaded()
{
    LibraryState& library = state();
    const std::lock_guard lock(library.mutex);
    return library.loaded;
}

bool rtkUnloadLibrary()
{
    LibraryState& library = state();
    const std::lock_guard lock(library.mutex);
    if (library.references > 0)
        --library.references;
    if (library.references > 0)
        return false;
    freeModule(library);
    return true;
}

void rtkUnloadLibraryCompletely()
{
    LibraryState& library = state();
    const std::lock_guard lock(library.mutex);
    library.references = 0;
    freeModule(library);
}

QString rtkStatusText(int status)
{
    switch (status) {
    case RTDAB_SUCCESS:
        return QStringLiteral("success");
    case RTDAB_FAILED:
        return QStringLiteral("failed");
    case RTDAB_NO_BUFFER:
        return QStringLiteral("no buffer");
    case RTDAB_IN_CLEAN:
        return QStringLiteral("in clean");
    case RTDAB_NO_SUCH_COMPONENT:
        return QStringLiteral("no such service component");
    case RTDAB_ALREADY_SELECTED:
        return QStringLiteral("already selected service component");
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace ZTV
