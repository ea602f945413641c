// Decoding a Journaline object in NML (ETSI TS 102 979) into the object record: inflating a
// compressed body, the data sections, the title, the body and the menu items.

#include <algorithm>
#include <zlib.h>

#include "instance.h"

using namespace ruz;

namespace {

constexpr u8 kCodeTitle = 0x01;
constexpr u8 kCodeItem = 0x02;
constexpr u8 kCodeText = 0x03;
constexpr u8 kCodeRow = 0x04;
constexpr u8 kCodeEnd = 0x0F;
constexpr u8 kCodeSection = 0x1A;
constexpr u8 kCodeContinuation = 0x1B;
constexpr u8 kCodePairA = 0x1C;
constexpr u8 kCodePairB = 0x1D;
constexpr u8 kCompressionDeflate = 8;
constexpr int kMaxPieces = 15;
constexpr u32 kMaxSectionLength = 4096;

constexpr u8 kSectionAbsoluteTimeout = 0x01;
constexpr u8 kSectionRelativeTimeout = 0x02;
constexpr u8 kSectionLink = 0x03;
constexpr u8 kSectionImage = 0xC0;

// The decoded body: bytes g[0 .. length).
struct Body {
    const u8* g;
    u32 length;
    bool menu;
};

bool isPair(u8 c)
{
    return c == kCodePairA || c == kCodePairB;
}

// Length of a 0x1A or 0x1B section starting at i, cut at the body's end.
u32 sectionSpan(const Body& b, u32 i)
{
    return i + 1 < b.length ? std::min<u32>(b.g[i + 1] + 3u, b.length - i) : 1;
}

struct Found {
    bool found = false;
    u32 end = 0; ///< behind the last piece
    u32 length = 0;
};

// Searches a section of the type from position `from` and copies its pieces into `out`
// (at most `room` bytes); found.length is the joined length even when it does not fit.
Found findSection(const Body& b, u8 type, u32 from, u8* out, u32 room)
{
    Found result;
    u32 i = from;
    while (i < b.length) {
        const u8 c = b.g[i];
        if (c == kCodeEnd || c == kCodeContinuation)
            return result;
        if (c == kCodeSection) {
            if (i + 2 >= b.length)
                return result;
            const u32 s = b.g[i + 1];
            if (b.g[i + 2] != type) {
                // A foreign section goes with its continuations.
                i += sectionSpan(b, i);
                while (i < b.length && b.g[i] == kCodeContinuation)
                    i += sectionSpan(b, i);
                continue;
            }
            if (i + 3 + s > b.length)
                return result;
            result.found = true;
            u32 pieces = 1;
            auto append = [&](u32 at, u32 n) {
                if (result.length + n <= room)
                    std::copy_n(b.g + at, n, out + result.length);
                result.length += n;
            };
            append(i + 3, s);
            u32 j = i + 3 + s;
            result.end = j;
            while (j < b.length && pieces < kMaxPieces) {
                const u8 d = b.g[j];
                if (d == kCodeEnd || d == kCodeSection)
                    break;
                if (d == kCodeContinuation) {
                    if (j + 1 >= b.length || j + 3 + b.g[j + 1] > b.length)
                        break;
                    const u32 n = b.g[j + 1] + 1u;
                    append(j + 2, n);
                    ++pieces;
                    j += n + 2;
                    result.end = j;
                    continue;
                }
                j += isPair(d) ? 2 : (b.menu && d == kCodeItem ? 3 : 1);
            }
            return result;
        }
        i += isPair(c) ? 2 : (b.menu && c == kCodeItem ? 3 : 1);
    }
    return result;
}

// Copies a section into the section area; false when none is found, it is empty or it does not fit.
bool takeSection(RUZObjectBuffer& r, const Body& b, u8 type, u32& from, u16* pos, u32* length)
{
    const u32 room = kSectionAreaSize - r.dataUsed;
    const Found f = findSection(b, type, from, r.sectionData + r.dataUsed, room);
    if (!f.found || f.length == 0 || f.length > kMaxSectionLength || f.length > room)
        return false;
    *pos = r.dataUsed;
    *length = f.length;
    r.dataUsed = static_cast<u16>(r.dataUsed + f.length);
    from = f.end;
    return true;
}

// Reads a single-valued section into a scratch buffer.
u32 readSmallSection(const Body& b, u8 type, u8* out, u32 room)
{
    const Found f = findSection(b, type, 0, out, room);
    return f.found && f.length <= room ? f.length : 0;
}

void decodeLinks(RUZObjectBuffer& r, const Body& b)
{
    u32 from = 0;
    while (r.sectionCount < kMaxKeptSections) {
        u16 pos;
        u32 n;
        if (!takeSection(r, b, kSectionLink, from, &pos, &n))
            break;
        const u8* d = r.sectionData + pos;
        auto& s = r.sections[r.sectionCount++];
        s = {};
        s.type = d[0];
        u32 split = 0;
        if (d[0] != 0) {
            for (u32 i = 1; i < n; ++i)
                if (d[i] == 0) {
                    split = i;
                    break;
                }
        } else if (n > 3 && d[3] == 0) {
            split = 3;
        }
        s.firstPos = static_cast<u16>(pos + 1);
        if (split == 0) {
            s.firstLength = n - 1;
        } else {
            s.firstLength = split - 1;
            s.secondPos = static_cast<u16>(pos + split + 1);
            s.secondLength = n - split - 1;
        }
    }
}

void decodeImages(RUZObjectBuffer& r, const Body& b)
{
    u32 from = 0;
    while (r.linkCount < kMaxKeptSections) {
        u16 pos;
        u32 n;
        const u16 used = r.dataUsed;
        if (!takeSection(r, b, kSectionImage, from, &pos, &n))
            break;
        u8* d = r.sectionData + pos;
        const u32 kind = d[0];
        const u32 value = n >= 3 ? be16(d + 1) : 0;
        auto& link = r.links[r.linkCount];
        link = {};
        bool keep = false;
        if (kind <= 2 && n >= 4 && value + 3 < n && value + d[value + 3] + 1 <= n - 3) {
            link.secondLength = d[value + 3];
            link.secondPos = static_cast<u16>(pos + value + 4);
            d[value + 3] = 0;
            link.pos = static_cast<u16>(pos + 3);
            keep = true;
        } else if (kind == 3 && n >= 4 && value + d[3] + 4 <= n) {
            link.firstLength = d[3];
            link.firstPos = static_cast<u16>(pos + 4);
            link.pos = static_cast<u16>(pos + 4 + d[3]);
            keep = true;
        }
        if (!keep) {
            r.dataUsed = used;
            continue;
        }
        link.kind = kind;
        link.value = static_cast<u16>(value);
        ++r.linkCount;
    }
}

// Bytes counted from `pos` up to the first byte below 0x10 or the end; sections and pairs count whole.
u32 textLength(const Body& b, u32 pos)
{
    u32 i = pos;
    while (i < b.length && b.g[i] >= 0x10) {
        const u8 c = b.g[i];
        if (c == kCodeSection || c == kCodeContinuation)
            i += sectionSpan(b, i);
        else
            i += isPair(c) ? 2 : 1;
    }
    return std::min(i, b.length) - pos;
}

int decodeMenu(RUZObjectBuffer& r, const Body& b, u32 p, u16 base)
{
    if (p < b.length && b.g[p] == 0)
        ++p;
    if (p >= b.length || b.g[p] != kCodeItem)
        return RUZ_ERROR_OBJECT_INVALID;
    while (p < b.length && b.g[p] == kCodeItem && r.itemCount < kRUZMaxItems) {
        if (p + 2 >= b.length)
            break;
        const u16 id = be16(b.g + p + 1);
        const u32 start = p + 3;
        u32 i = start;
        bool overrun = false;
        // The text runs to the next item code or the end; a 0x00 inside it does not end it.
        while (i < b.length && b.g[i] != kCodeItem) {
            const u8 c = b.g[i];
            u32 step = 1;
            if (c == kCodeSection || c == kCodeContinuation)
                step = i + 1 < b.length ? b.g[i + 1] + 3u : 2;
            else if (isPair(c))
                step = 2;
            if (i + step > b.length) {
                overrun = true;
                break;
            }
            i += step;
        }
        if (overrun)
            break;
        auto& item = r.items[r.itemCount++];
        item.linkId = id;
        item.textPos = static_cast<u16>(base + start);
        item.textLength = static_cast<u16>(i - start);
        p = i;
        if (p < b.length && b.g[p] == 0)
            ++p;
    }
    return RUZ_SUCCESS;
}

int inflateBody(const u8* in, u32 inLength, u8* out, u32 room, u32* produced)
{
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        return RUZ_ERROR_OBJECT_INVALID;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = inLength;
    stream.next_out = out;
    stream.avail_out = room;
    int status = inflate(&stream, Z_FINISH);
    int result = RUZ_SUCCESS;
    if (status == Z_STREAM_END) {
        *produced = static_cast<u32>(stream.total_out);
    } else if (status == Z_BUF_ERROR && stream.avail_out == 0) {
        // Output is full: more would follow when the stream goes on.
        u8 probe[1];
        stream.next_out = probe;
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
        result = (status == Z_STREAM_END && stream.avail_out == 1) ? RUZ_SUCCESS : RUZ_ERROR_OBJECT_TOO_LARGE;
        if (result == RUZ_SUCCESS)
            *produced = room;
        if (status == Z_DATA_ERROR)
            result = RUZ_ERROR_OBJECT_INVALID;
    } else {
        result = RUZ_ERROR_OBJECT_INVALID;
    }
    inflateEnd(&stream);
    return result;
}

} // namespace

namespace ruz {

int decodeObject(const IncomingObject& object, RUZObjectBuffer& r)
{
    std::memset(&r, 0, sizeof r);
    r.objectId = object.objectId;
    r.header = object.header;
    r.extHeaderLength = object.extHeaderLength;
    const u32 ext = object.extHeaderLength;
    std::copy_n(object.bytes + 3, ext, r.raw);
    const u8* body = object.bytes + object.bodyPos;
    const u32 bodyLength = object.bodyLength;
    u32 length = 0;
    if (object.header & 0x08) {
        if (bodyLength < 1 || body[0] != kCompressionDeflate)
            return RUZ_ERROR_COMPRESSION;
        const int inflated = inflateBody(body + 1, bodyLength - 1, r.raw + ext, kRUZMaxObjectLength - ext, &length);
        if (inflated != RUZ_SUCCESS)
            return inflated;
    } else {
        std::copy_n(body, bodyLength, r.raw + ext);
        length = bodyLength;
    }
    r.decodedPos = static_cast<u16>(ext);
    r.decodedLength = static_cast<u16>(length);
    r.totalLength = static_cast<u16>(ext + length);
    const u8 type = object.header >> 5;
    const Body b{r.raw + ext, length, type == RUZ_OBJECT_MENU};
    if (length < 2 || b.g[0] != kCodeTitle)
        return RUZ_ERROR_OBJECT_INVALID;

    u8 small[8];
    if (readSmallSection(b, kSectionAbsoluteTimeout, small, sizeof small) == 3 && (small[0] & 0xC0) == 0)
        r.absoluteTimeout = (u32{small[0]} << 16 | u32{small[1]} << 8 | small[2]) * 900u;
    if (readSmallSection(b, kSectionRelativeTimeout, small, sizeof small) == 2)
        r.relativeTimeout = be16(small) * 60u;
    decodeLinks(r, b);
    decodeImages(r, b);

    const u32 title = textLength(b, 1);
    r.titlePos = static_cast<u16>(ext + 1);
    r.titleLength = static_cast<u16>(title);
    const u32 after = 1 + title;
    switch (type) {
    case RUZ_OBJECT_MENU:
        return decodeMenu(r, b, after, static_cast<u16>(ext));
    case RUZ_OBJECT_PLAIN_TEXT:
        if (after < length && b.g[after] == kCodeText) {
            r.bodyPos = static_cast<u16>(ext + after + 1);
            r.bodyLength = static_cast<u16>(length - after - 1);
        }
        return RUZ_SUCCESS;
    case RUZ_OBJECT_TITLE_ONLY:
        return RUZ_SUCCESS;
    case RUZ_OBJECT_LIST: {
        u32 p = after;
        if (p < length && b.g[p] == 0)
            ++p;
        if (p >= length || b.g[p] != kCodeRow)
            return RUZ_ERROR_OBJECT_INVALID;
        r.bodyPos = static_cast<u16>(ext + p);
        r.bodyLength = static_cast<u16>(length - p);
        return RUZ_SUCCESS;
    }
    default:
        return RUZ_ERROR_OBJECT_INVALID;
    }
}

} // namespace ruz

int RUZ_GetObjectId(const RUZObjectBuffer* object, std::uint16_t* objectId)
{
    if (!object || !objectId)
        return RUZ_ERROR_INVALID_PARAMETERS;
    *objectId = object->objectId;
    return RUZ_SUCCESS;
}

int RUZ_GetObjectType(const RUZObjectBuffer* object, std::uint32_t* type)
{
    if (!object || !type)
        return RUZ_ERROR_INVALID_PARAMETERS;
    const u32 t = object->header >> 5;
    *type = (t >= RUZ_OBJECT_MENU && t <= RUZ_OBJECT_LIST) ? t : RUZ_OBJECT_UNKNOWN;
    return RUZ_SUCCESS;
}

int RUZ_GetObjectTitle(const RUZObjectBuffer* object, const std::uint8_t** text, std::uint16_t* length)
{
    if (!object || !text || !length)
        return RUZ_ERROR_INVALID_PARAMETERS;
    *text = object->raw + object->titlePos;
    *length = object->titleLength;
    return RUZ_SUCCESS;
}

int RUZ_GetObjectBody(const RUZObjectBuffer* object, const std::uint8_t** text, std::uint16_t* length)
{
    if (!object || !text || !length)
        return RUZ_ERROR_INVALID_PARAMETERS;
    *text = object->raw + object->bodyPos;
    *length = object->bodyLength;
    return RUZ_SUCCESS;
}

int RUZ_GetNumberOfItems(const RUZObjectBuffer* object, std::uint16_t* count)
{
    if (!object || !count)
        return RUZ_ERROR_INVALID_PARAMETERS;
    *count = object->itemCount;
    return RUZ_SUCCESS;
}

int RUZ_GetItemText(const RUZObjectBuffer* object, std::uint16_t index, const std::uint8_t** text,
                    std::uint16_t* length)
{
    if (!object || !text || !length || index >= object->itemCount)
        return RUZ_ERROR_INVALID_PARAMETERS;
    *text = object->raw + object->items[index].textPos;
    *length = object->items[index].textLength;
    return RUZ_SUCCESS;
}

int RUZ_GetItemLinkId(const RUZObjectBuffer* object, std::uint16_t index, std::uint16_t* linkId)
{
    if (!object || !linkId || index >= object->itemCount)
        return RUZ_ERROR_INVALID_PARAMETERS;
    *linkId = object->items[index].linkId;
    return RUZ_SUCCESS;
}

int RUZ_GetLinkInformation(const RUZObjectBuffer* object, std::uint8_t* count, RUZLinkInfo* table)
{
    if (!object || !count || !table)
        return RUZ_ERROR_INVALID_PARAMETERS;
    *count = object->linkCount;
    for (u8 i = 0; i < object->linkCount; ++i) {
        const auto& l = object->links[i];
        table[i] = RUZLinkInfo{l.kind,
                               l.secondLength,
                               object->sectionData + l.secondPos,
                               l.firstLength,
                               object->sectionData + l.firstPos,
                               l.value,
                               object->sectionData + l.pos};
    }
    return RUZ_SUCCESS;
}

int RUZ_GetDataSections(const RUZObjectBuffer* object, std::uint8_t* count, RUZDataSectionInfo* table)
{
    if (!object || !count || !table)
        return RUZ_ERROR_INVALID_PARAMETERS;
    *count = object->sectionCount;
    for (u8 i = 0; i < object->sectionCount; ++i) {
        const auto& s = object->sections[i];
        table[i] = RUZDataSectionInfo{s.type, s.firstLength, object->sectionData + s.firstPos, s.secondLength,
                                      object->sectionData + s.secondPos};
    }
    return RUZ_SUCCESS;
}

int RUZ_IsObjectStatic(const RUZObjectBuffer* object)
{
    return object ? (object->header >> 4) & 1 : 0;
}
