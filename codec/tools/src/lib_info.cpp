#include "ksv/system.h"

namespace {

constexpr const char* kBuildDate = "May 21 2012";

} // namespace

KsvLibInfo* KsvTools_LibInfoFindFree(KsvLibInfo* records)
{
    if (records == nullptr)
        return nullptr;
    for (int i = 0; i < kKsvLibInfoRecords; ++i) {
        if (records[i].moduleId == kKsvModuleFree)
            return &records[i];
    }
    return nullptr;
}

bool KsvTools_LibInfoHasModule(const KsvLibInfo* records, std::int32_t moduleId)
{
    if (records == nullptr)
        return false;
    for (int i = 0; i < kKsvLibInfoRecords && records[i].moduleId != kKsvModuleFree; ++i) {
        if (records[i].moduleId == moduleId)
            return true;
    }
    return false;
}

void KsvTools_LibInfoFill(KsvLibInfo* record, std::int32_t moduleId, const char* title, const char* buildTime,
                          int major, int minor, int patch, std::int32_t flags)
{
    record->moduleId = moduleId;
    record->title = title;
    record->buildDate = kBuildDate;
    record->buildTime = buildTime;
    record->version = KsvTools_PackVersion(major, minor, patch);
    record->flags = flags;
    KsvTools_Sprintf(record->versionText, sizeof record->versionText, "%d.%d.%d", major, minor, patch);
}

int KsvTools_GetLibInfo(KsvLibInfo* records)
{
    if (records == nullptr || KsvTools_LibInfoHasModule(records, kKsvModuleTools))
        return -1;
    KsvLibInfo* record = KsvTools_LibInfoFindFree(records);
    if (record == nullptr)
        return -1;
    KsvTools_LibInfoFill(record, kKsvModuleTools, "KSV Tools", "17:12:27", 2, 1, 32, 0);
    return 0;
}

void KsvTools_LibInfoInit(KsvLibInfo* records)
{
    for (int i = 0; i < kKsvLibInfoRecords; ++i)
        records[i].moduleId = kKsvModuleFree;
}

std::int32_t KsvTools_LibInfoGetFlags(const KsvLibInfo* records, std::int32_t moduleId)
{
    if (records == nullptr)
        return 0;
    for (int i = 0; i < kKsvLibInfoRecords; ++i) {
        if (records[i].moduleId == moduleId)
            return records[i].flags;
    }
    return 0;
}
