// The object-cache image: u32 R, then R bytes of records, each a u16 length and the object bytes as
// received (host byte order, unaligned).

#include "instance.h"

using namespace ruz;

namespace {

template <typename Visit>
void forEachStored(RUZInstance& in, Visit visit)
{
    for (u16 e = 0; e < in.store.blockCount; ++e) {
        const u8* entry = tableEntry(in, e);
        if (load16(entry + 2) != kEntryUnused)
            visit(e, load16(entry));
    }
}

} // namespace

std::uint32_t RUZ_GetObjectCacheSize(RUZInstance* instance)
{
    if (!instance || !instance->store.ready)
        return 4;
    u32 size = 4;
    forEachStored(*instance, [&](u16 entry, u16) { size += load16(storedHeader(*instance, entry) + 6) + 2u; });
    return size;
}

int RUZ_GetObjectCache(RUZInstance* instance, std::uint8_t* buffer, std::uint32_t size)
{
    if (!instance || !buffer)
        return RUZ_ERROR_INVALID_PARAMETERS;
    if (size < RUZ_GetObjectCacheSize(instance))
        return RUZ_ERROR_STORAGE_SIZE;
    RUZInstance& in = *instance;
    u32 written = 0;
    int result = RUZ_SUCCESS;
    forEachStored(in, [&](u16, u16 id) {
        if (result != RUZ_SUCCESS || loadStored(in, id) != RUZ_SUCCESS)
            return;
        const u32 length = in.incoming.length;
        if (size - 4 - written < length + 2) {
            result = RUZ_ERROR_STORAGE_SIZE;
            return;
        }
        store16(buffer + 4 + written, static_cast<u16>(length));
        std::memcpy(buffer + 6 + written, in.incoming.bytes, length);
        written += length + 2;
    });
    store32(buffer, written);
    return result;
}

int RUZ_SetObjectCache(RUZInstance* instance, const std::uint8_t* buffer, std::uint32_t size)
{
    if (!instance || !buffer)
        return RUZ_ERROR_INVALID_PARAMETERS;
    if (size < 4)
        return RUZ_ERROR_STORAGE_SIZE;
    const u32 records = load32(buffer);
    if (records > size - 4)
        return RUZ_ERROR_STORAGE_SIZE;
    const u8* p = buffer + 4;
    u32 left = records;
    while (left > 2) {
        const u32 length = load16(p);
        p += 2;
        left -= 2;
        if (length == 0)
            continue;
        if (length > static_cast<u32>(kRUZMaxObjectLength) || length > left)
            break;
        if (loadIncoming(*instance, p, length) == RUZ_SUCCESS)
            storeIncoming(*instance);
        p += length;
        left -= length;
    }
    return RUZ_SUCCESS;
}

int RUZ_ResetObjectCache(RUZInstance* instance)
{
    if (!instance)
        return RUZ_ERROR_INVALID_PARAMETERS;
    resetNavigation(*instance);
    if (instance->store.blockCount > 0)
        emptyStore(*instance);
    return RUZ_SUCCESS;
}
