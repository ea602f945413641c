#include "common/tools/codec_library_text.h"

#include <ksv/system.h>

namespace ZTV {

QString codecLibraryText()
{
    // One record only: the library fills the first free record and looks no further.
    KsvLibInfo record = {};
    KsvTools_GetLibInfo(&record);
    if (record.moduleId == kKsvModuleFree || record.title == nullptr)
        return QString();
    return QString::fromLatin1(record.title) + QStringLiteral(" v") + QString::fromLatin1(record.versionText);
}

} // namespace ZTV
