// The navigation path through the menu tree, the moves to siblings and ancestors, and the
// protected objects.

#include <algorithm>
#include <iterator>

#include "instance.h"

using namespace ruz;

namespace {

constexpr int kHdrLinkCount = 18;
constexpr int kHdrLinks = 19;

void linksOf(RUZInstance& in, u16 id, IdList& list)
{
    list = IdList{};
    u16 entry;
    if (!isStored(in, id))
        return;
    lookup(in, id, &entry);
    const u8* h = storedHeader(in, entry);
    list.count = std::min<u8>(h[kHdrLinkCount], kMaxStoredLinks);
    for (u8 i = 0; i < list.count; ++i)
        list.ids[i] = load16(h + kHdrLinks + i * 2);
}

void rebuildLinks(RUZInstance& in)
{
    Navigation& n = in.nav;
    linksOf(in, n.path[n.lastIndex], n.currentLinks);
    if (n.lastIndex > 0)
        linksOf(in, n.path[n.lastIndex - 1], n.parentLinks);
    else
        n.parentLinks = IdList{};
}

int fetch(RUZInstance& in, u16 id, RUZObjectBuffer* object)
{
    const int loaded = loadStored(in, id);
    if (loaded != RUZ_SUCCESS)
        return loaded;
    return decodeObject(in.incoming, *object);
}

int getObject(RUZInstance& in, u16 id, RUZObjectBuffer* object)
{
    selectObject(in, id);
    return fetch(in, id, object);
}

void addProtected(RUZInstance& in, u16 id)
{
    IdList& list = in.nav.protectedIds;
    if (std::find(list.ids, list.ids + list.count, id) != list.ids + list.count)
        return;
    if (list.count == kMaxProtected) {
        std::copy(list.ids + 1, list.ids + list.count, list.ids);
        --list.count;
    }
    list.ids[list.count++] = id;
}

int moveSideways(RUZInstance* instance, RUZObjectBuffer* object, bool skip, int direction)
{
    if (!instance || !object)
        return RUZ_ERROR_INVALID_PARAMETERS;
    RUZInstance& in = *instance;
    const u16 current = currentObjectId(in);
    const IdList list = in.nav.parentLinks;
    const auto* position = std::find(list.ids, list.ids + list.count, current);
    if (list.count == 0 || position == list.ids + list.count)
        return getObject(in, current, object);
    const int n = list.count;
    const int index = static_cast<int>(position - list.ids);
    for (int step = 1; step <= n; ++step) {
        const u16 candidate = list.ids[((index + direction * step) % n + n) % n];
        stepBack(in);
        const int result = getObject(in, candidate, object);
        if (result == RUZ_SUCCESS)
            return RUZ_SUCCESS;
        stepBack(in);
        selectObject(in, current);
        if (!skip)
            return result;
    }
    return getObject(in, current, object);
}

} // namespace

namespace ruz {

void resetNavigation(RUZInstance& in)
{
    Navigation& n = in.nav;
    n.lastIndex = 0;
    std::fill(std::begin(n.path), std::end(n.path), u16{0});
    n.path[0] = n.startObjectId;
    n.currentStatus = 0;
    n.currentLinks = IdList{};
    n.parentLinks = IdList{};
    n.protectedIds = IdList{};
}

void selectObject(RUZInstance& in, u16 id)
{
    Navigation& n = in.nav;
    if (id == n.startObjectId) {
        if (n.lastIndex > 0)
            n.currentStatus = 0;
        n.path[0] = id;
        n.lastIndex = 0;
    } else if (auto* found = std::find(n.path, n.path + n.lastIndex + 1, id); found != n.path + n.lastIndex + 1) {
        const auto index = static_cast<u8>(found - n.path);
        if (index != n.lastIndex)
            n.currentStatus = 0;
        n.lastIndex = index;
    } else {
        if (n.lastIndex + 1 < kRUZMaxPathEntries)
            ++n.lastIndex;
        n.path[n.lastIndex] = id;
        n.currentStatus = 0;
    }
    rebuildLinks(in);
}

void stepBack(RUZInstance& in)
{
    Navigation& n = in.nav;
    if (n.lastIndex > 0) {
        --n.lastIndex;
        if (n.lastIndex == 0 && n.path[0] != n.startObjectId)
            n.path[0] = n.startObjectId;
    }
    n.currentStatus = 0;
}

void refreshAfterStore(RUZInstance& in, u16 id)
{
    const Navigation& n = in.nav;
    const u16 current = currentObjectId(in);
    const u16 parent = n.lastIndex > 0 ? n.path[n.lastIndex - 1] : current;
    if (id != current && id != parent)
        return;
    stepBack(in);
    selectObject(in, current);
}

} // namespace ruz

int RUZ_IsObjectAvailable(RUZInstance* instance, std::uint16_t objectId)
{
    if (!instance)
        return RUZ_ERROR_INVALID_PARAMETERS;
    u16 entry;
    return lookup(*instance, objectId, &entry);
}

int RUZ_GetObject(RUZInstance* instance, std::uint16_t objectId, RUZObjectBuffer* object)
{
    if (!instance || !object)
        return RUZ_ERROR_INVALID_PARAMETERS;
    return getObject(*instance, objectId, object);
}

int RUZ_RetrieveObject(RUZInstance* instance, std::uint16_t objectId, RUZObjectBuffer* object)
{
    if (!instance || !object)
        return RUZ_ERROR_INVALID_PARAMETERS;
    return fetch(*instance, objectId, object);
}

int RUZ_GetNextObject(RUZInstance* instance, RUZObjectBuffer* object, bool skipUnavailable)
{
    return moveSideways(instance, object, skipUnavailable, 1);
}

int RUZ_GetPreviousObject(RUZInstance* instance, RUZObjectBuffer* object, bool skipUnavailable)
{
    return moveSideways(instance, object, skipUnavailable, -1);
}

int RUZ_GetUpperObject(RUZInstance* instance, RUZObjectBuffer* object, bool skipUnavailable)
{
    if (!instance || !object)
        return RUZ_ERROR_INVALID_PARAMETERS;
    RUZInstance& in = *instance;
    for (int level = in.nav.lastIndex - 1; level >= 0; --level) {
        const int result = getObject(in, in.nav.path[level], object);
        if (result == RUZ_SUCCESS)
            return RUZ_SUCCESS;
        if (!skipUnavailable)
            return result;
    }
    if (getObject(in, in.nav.path[0], object) == RUZ_SUCCESS)
        return RUZ_SUCCESS;
    const int result = getObject(in, in.nav.startObjectId, object);
    if (result == RUZ_SUCCESS)
        return RUZ_SUCCESS;
    if (!skipUnavailable)
        return result;
    const int root = fetch(in, 0, object);
    if (root != RUZ_SUCCESS)
        return root;
    in.nav.lastIndex = 0;
    in.nav.path[0] = 0;
    return RUZ_SUCCESS;
}

int RUZ_GetCurrentObjectId(const RUZInstance* instance, std::uint16_t* objectId)
{
    if (!instance || !objectId)
        return RUZ_ERROR_INVALID_PARAMETERS;
    *objectId = currentObjectId(*instance);
    return RUZ_SUCCESS;
}

int RUZ_GetHistoryPath(const RUZInstance* instance, RUZHistoryPath* path)
{
    if (!instance || !path)
        return RUZ_ERROR_INVALID_PARAMETERS;
    *path = RUZHistoryPath{};
    path->lastIndex = instance->nav.lastIndex;
    std::copy_n(instance->nav.path, instance->nav.lastIndex + 1, path->ids);
    return RUZ_SUCCESS;
}

int RUZ_SetHistoryPath(RUZInstance* instance, const RUZHistoryPath* path)
{
    if (!instance || !path || path->lastIndex >= kRUZMaxPathEntries)
        return RUZ_ERROR_INVALID_PARAMETERS;
    instance->nav.lastIndex = path->lastIndex;
    std::copy_n(path->ids, path->lastIndex + 1, instance->nav.path);
    return RUZ_SUCCESS;
}

int RUZ_ProtectCurrentObject(RUZInstance* instance, RUZPackedPath* path)
{
    if (!instance || !path)
        return RUZ_ERROR_INVALID_PARAMETERS;
    *path = RUZPackedPath{};
    path->bytes[0] = instance->nav.lastIndex;
    for (int i = 0; i < kRUZMaxPathEntries; ++i)
        store16(path->bytes + 1 + i * 2, instance->nav.path[i]);
    addProtected(*instance, currentObjectId(*instance));
    return RUZ_SUCCESS;
}

int RUZ_OpenPackedPath(RUZInstance* instance, const RUZPackedPath* path, RUZObjectBuffer* object)
{
    if (!instance || !path)
        return RUZ_ERROR_INVALID_PARAMETERS;
    RUZHistoryPath history;
    history.lastIndex = path->bytes[0];
    if (history.lastIndex >= kRUZMaxPathEntries)
        return RUZ_ERROR_INVALID_PARAMETERS;
    for (int i = 0; i < kRUZMaxPathEntries; ++i)
        history.ids[i] = load16(path->bytes + 1 + i * 2);
    RUZ_SetHistoryPath(instance, &history);
    const u16 last = history.ids[history.lastIndex];
    addProtected(*instance, last);
    return object ? RUZ_GetObject(instance, last, object) : RUZ_SUCCESS;
}

int RUZ_GetPackedPathObjectId(const RUZPackedPath* path, std::uint16_t* objectId)
{
    if (!path || !objectId || path->bytes[0] >= kRUZMaxPathEntries)
        return RUZ_ERROR_INVALID_PARAMETERS;
    *objectId = load16(path->bytes + 1 + path->bytes[0] * 2);
    return RUZ_SUCCESS;
}

int RUZ_ClearProtectedObjects(RUZInstance* instance)
{
    if (!instance)
        return RUZ_ERROR_INVALID_PARAMETERS;
    instance->nav.protectedIds = IdList{};
    return RUZ_SUCCESS;
}
