// MOT decoder on hand-made data groups, headers, directories and gzip members.

#include "builders.h"
#include "dabdecoder/mot_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

using test::Bits;
using test::Bytes;
using test::dataGroup;

/// A MOT header: core, then ContentName, then the extra parameters given raw.
Bytes motHeader(std::uint32_t bodySize, const std::string& name, const Bytes& extra = {}, int type = 2, int subType = 1)
{
    Bytes parameters = {0xCC, static_cast<std::uint8_t>(name.size() + 1), 0x00}; // PLI 3, ContentName, Latin
    parameters.insert(parameters.end(), name.begin(), name.end());
    parameters.insert(parameters.end(), extra.begin(), extra.end());
    Bytes h = Bits()
                  .put({{bodySize, 28},
                        {static_cast<std::uint32_t>(7 + parameters.size()), 13},
                        {static_cast<std::uint32_t>(type), 6},
                        {static_cast<std::uint32_t>(subType), 9}})
                  .done();
    h.insert(h.end(), parameters.begin(), parameters.end());
    return h;
}

Bytes gzip(const Bytes& plain, const char* fileName = nullptr)
{
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    gz_header header{};
    if (fileName) {
        header.name = reinterpret_cast<Bytef*>(const_cast<char*>(fileName));
        deflateSetHeader(&s, &header);
    }
    Bytes out(plain.size() + 128);
    s.next_in = const_cast<Bytef*>(plain.data());
    s.avail_in = static_cast<uInt>(plain.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

struct Received {
    std::vector<Bytes> objects;
    std::vector<std::string> names;
    int directories = 0;
    static int call(const std::uint8_t* data, std::uint32_t size, const DABMOT_WLD_Header* header, void* user)
    {
        auto& r = *static_cast<Received*>(user);
        if (header == nullptr) {
            ++r.directories;
            return 0;
        }
        r.objects.push_back(Bytes(data, data + size));
        r.names.emplace_back(reinterpret_cast<const char*>(header->contentName), header->contentNameLength);
        return 0;
    }
};

class Mot : public ::testing::Test {
protected:
    void init(std::uint8_t mode, std::uint32_t size = 20000)
    {
        buffer.assign(size, 0);
        ASSERT_EQ(DABMOT_WLD_Init(buffer.data(), size, Received::call, &received, mode, mot), 0);
    }
    void SetUp() override
    {
        mot = DABMOT_WLD_Create();
        init(kDabMotHeaderMode);
    }
    void TearDown() override { DABMOT_WLD_Close(mot); }

    int process(const Bytes& group)
    {
        return DABMOT_WLD_process(group.data(), static_cast<std::uint32_t>(group.size()), mot);
    }

    DABMOT_WLD_Ctx* mot = nullptr;
    Bytes buffer;
    Received received;
};

TEST_F(Mot, BodySegmentsInAnyOrderAfterTheFirst)
{
    const Bytes body = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Bytes s0(body.begin(), body.begin() + 4), s1(body.begin() + 4, body.begin() + 8),
        s2(body.begin() + 8, body.end());
    EXPECT_EQ(process(dataGroup(3, 7, 0, true, motHeader(10, "a.jpg"))), 0);
    EXPECT_EQ(process(dataGroup(4, 7, 0, false, s0)), 0);
    EXPECT_EQ(process(dataGroup(4, 7, 2, true, s2)), 0);
    EXPECT_TRUE(received.objects.empty());
    EXPECT_EQ(process(dataGroup(4, 7, 1, false, s1)), 0);
    ASSERT_EQ(received.objects.size(), 1u);
    EXPECT_EQ(received.objects[0], body);
    EXPECT_EQ(received.names[0], "a.jpg");

    // Every repetition is delivered again; a last segment that comes first must come again.
    process(dataGroup(3, 7, 0, true, motHeader(10, "a.jpg")));
    process(dataGroup(4, 7, 2, true, s2));
    process(dataGroup(4, 7, 0, false, s0));
    process(dataGroup(4, 7, 1, false, s1));
    EXPECT_EQ(received.objects.size(), 1u);
    process(dataGroup(4, 7, 2, true, s2));
    EXPECT_EQ(received.objects.size(), 2u);
}

TEST_F(Mot, ABodySizeBeyondTheBytesAssembledDropsTheObject)
{
    process(dataGroup(3, 7, 0, true, motHeader(50000, "big.png")));
    process(dataGroup(4, 7, 0, true, Bytes(10, 1)));
    EXPECT_TRUE(received.objects.empty());
}

struct BadGroup {
    const char* what;
    Bytes group;
    int status;
};

TEST_F(Mot, DamagedDataGroupsAndHeaders)
{
    Bytes wrongCrc = dataGroup(4, 7, 0, true, Bytes(10, 1));
    wrongCrc[9] ^= 1;
    Bytes oversized = dataGroup(4, 7, 0, true, Bytes(10, 1));
    oversized.resize(oversized.size() - 2);
    oversized[8] = 200; // segment size beyond the data group
    test::appendCrc(oversized);
    Bytes noTransportId = {0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05};
    Bytes tinyHeader = motHeader(1, "x");
    tinyHeader[3] = 0; // HeaderSize 3
    tinyHeader[4] = 0x06;
    Bytes emptyName = Bits().put({{1, 28}, {10, 13}, {2, 6}, {1, 9}}).done();
    emptyName.insert(emptyName.end(), {0xCC, 0x00, 0x81}); // ContentName without its character-set byte
    Bytes pastEnd = motHeader(1, "x");
    pastEnd[pastEnd.size() - 3] = 0x7F; // parameter length beyond the header
    // Session headers whose fields run past the data group.
    Bytes segmentFieldCut = {0xE4, 0x00, 0x00, 0x00, 0x00}; // extension, CRC, segment field after the CRC
    test::appendCrc(segmentFieldCut);
    const Bytes userAccessCut = {0x34, 0x00, 0x00, 0x00, 0x15, 0x01, 0x02};  // transport id and address: 5 bytes
    const Bytes idWithoutBytes = {0x34, 0x00, 0x00, 0x00, 0x11, 0x01, 0x02}; // transport id in 1 byte
    const BadGroup cases[] = {
        {"wrong CRC", wrongCrc, 12},
        {"six bytes", Bytes{0x44, 0, 0, 0, 0, 0}, 12},
        {"segment field past the end", segmentFieldCut, 12},
        {"user access field past the end", userAccessCut, 12},
        {"transport id shorter than two bytes", idWithoutBytes, 12},
        {"segment number 300", dataGroup(4, 7, 300, false, Bytes(10, 1)), 1},
        {"segment size beyond the data", oversized, 1},
        {"no transport id", noTransportId, 2},
        {"directory in header mode", dataGroup(6, 7, 0, true, Bytes(20, 0)), 7},
        {"header shorter than its core", dataGroup(3, 7, 0, true, tinyHeader), 1},
        {"empty ContentName", dataGroup(3, 7, 0, true, emptyName), 1},
        {"parameter past the header", dataGroup(3, 7, 0, true, pastEnd), 1},
    };
    for (const auto& c : cases) {
        init(kDabMotHeaderMode);
        EXPECT_EQ(process(c.group), c.status) << c.what;
    }
    EXPECT_TRUE(received.objects.empty());
}

TEST_F(Mot, ParametersAndTimes)
{
    const Bytes header = motHeader(1, "n.txt", {0x45, 0x07, 0x85, 0x80, 0x00, 0x00, 0x00});
    DABMOT_WLD_Header h{};
    process(dataGroup(3, 9, 0, true, header));
    // Parse it the way the services read parameters.
    std::uint32_t length = 0;
    struct Capture {
        DABMOT_WLD_Header header;
        static int call(const std::uint8_t*, std::uint32_t, const DABMOT_WLD_Header* hd, void* user)
        {
            static_cast<Capture*>(user)->header = *hd;
            return 0;
        }
    } capture{};
    Bytes b(2000);
    DABMOT_WLD_Init(b.data(), 2000, Capture::call, &capture, kDabMotHeaderMode, mot);
    process(dataGroup(3, 9, 0, true, header));
    process(dataGroup(4, 9, 0, true, Bytes{42}));
    h = capture.header;
    const std::uint8_t* p = DABMOT_WLD_FindHeaderParam(&h, 5, &length);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(p[0], 7);
    p = DABMOT_WLD_FindHeaderParam(&h, 5 | 0, &length);
    const std::uint8_t* trigger = DABMOT_WLD_FindHeaderParam(&h, 5, &length);
    EXPECT_EQ(trigger, p);
    EXPECT_EQ(DABMOT_WLD_FindHeaderParam(&h, 33, &length), nullptr);

    // Short-form time 13:45 on MJD 61000, and an invalid one.
    const std::uint32_t mjd = 61000;
    const Bytes time = {static_cast<std::uint8_t>(0x80 | mjd >> 10), static_cast<std::uint8_t>(mjd >> 2),
                        static_cast<std::uint8_t>((mjd & 3) << 6 | 13 >> 2),
                        static_cast<std::uint8_t>((13 & 3) << 6 | 45)};
    std::uint32_t day = 0, utc = 0;
    std::uint8_t utcLength = 0;
    ASSERT_EQ(DABMOT_WLD_DecodeTime(time.data(), &day, &utc, &utcLength), 0);
    EXPECT_EQ(day, mjd);
    EXPECT_EQ(utc >> 6, 13u);
    EXPECT_EQ(utc & 0x3F, 45u);
    EXPECT_EQ(utcLength, 4);
    const Bytes invalid = {0, 0, 0, 0};
    EXPECT_EQ(DABMOT_WLD_DecodeTime(invalid.data(), &day, &utc, &utcLength), 11);
    // Long form 13:45:30.250 on the same day.
    const Bytes longForm = {time[0],   time[1], static_cast<std::uint8_t>(time[2] | 0x08), time[3], 30 << 2 | 250 >> 8,
                            250 & 0xFF};
    ASSERT_EQ(DABMOT_WLD_DecodeTime(longForm.data(), &day, &utc, &utcLength), 0);
    EXPECT_EQ(day, mjd);
    EXPECT_EQ(utc >> 22, 13u);
    EXPECT_EQ(utc >> 16 & 0x3F, 45u);
    EXPECT_EQ(utc >> 10 & 0x3F, 30u);
    EXPECT_EQ(utc & 0x3FF, 250u);
    EXPECT_EQ(utcLength, 6);
    capture = {};
}

TEST_F(Mot, GzipMembers)
{
    const Bytes plain(300, 'z');
    for (const char* name : {static_cast<const char*>(nullptr), "file.html"}) {
        const Bytes member = gzip(plain, name);
        std::uint32_t size = 0;
        ASSERT_EQ(DABMOT_WLD_GetUncompressedSize(member.data(), static_cast<std::uint32_t>(member.size()), &size), 0);
        EXPECT_EQ(size, 300u);
        Bytes out(size);
        ASSERT_EQ(DABMOT_WLD_Uncompress(out.data(), &size, member.data(), static_cast<std::uint32_t>(member.size())),
                  0);
        EXPECT_EQ(out, plain);
        std::uint32_t small = 10;
        EXPECT_EQ(DABMOT_WLD_Uncompress(out.data(), &small, member.data(), static_cast<std::uint32_t>(member.size())),
                  1);
        Bytes reserved = member;
        reserved[3] |= 0x20;
        size = 300;
        EXPECT_EQ(
            DABMOT_WLD_Uncompress(out.data(), &size, reserved.data(), static_cast<std::uint32_t>(reserved.size())), 13);
    }
    // Incompressible data: ISIZE below the member's length is fine.
    Bytes noise(20);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>(i * 97 + 13);
    const Bytes member = gzip(noise);
    std::uint32_t size = 0;
    EXPECT_EQ(DABMOT_WLD_GetUncompressedSize(member.data(), static_cast<std::uint32_t>(member.size()), &size), 0);
    EXPECT_EQ(size, 20u);
    // An ISIZE deflate cannot reach, and data that are no gzip member.
    Bytes huge = member;
    huge[huge.size() - 1] = 0x7F;
    EXPECT_EQ(DABMOT_WLD_GetUncompressedSize(huge.data(), static_cast<std::uint32_t>(huge.size()), &size), 1);
    EXPECT_EQ(DABMOT_WLD_GetUncompressedSize(plain.data(), 300, &size), 13);
    EXPECT_EQ(DABMOT_WLD_GetUncompressedSize(member.data(), 17, &size), 1);
}

/// A MOT directory (EN 301 234, 7.2) with a DirectoryIndex and the given entries.
Bytes directory(const std::vector<std::pair<std::uint16_t, Bytes>>& entries)
{
    const Bytes index = {0xE2, 0x0B, 0x00, 'i', 'n', 'd', 'e', 'x', '.', 'h', 't', 'm', 'l'}; // PLI 3, id 34
    Bytes body;
    for (const auto& [id, header] : entries) {
        body.push_back(static_cast<std::uint8_t>(id >> 8));
        body.push_back(static_cast<std::uint8_t>(id));
        body.insert(body.end(), header.begin(), header.end());
    }
    const auto size = static_cast<std::uint32_t>(13 + index.size() + body.size());
    Bytes d = Bits()
                  .put({{0, 1}, {0, 1}, {size, 30}, {static_cast<std::uint32_t>(entries.size()), 16}, {0, 24}})
                  .put({{0, 1}, {0, 2}, {0, 13}, {static_cast<std::uint32_t>(index.size()), 16}})
                  .done();
    d.insert(d.end(), index.begin(), index.end());
    d.insert(d.end(), body.begin(), body.end());
    return d;
}

TEST_F(Mot, CompressedDirectoryAndATinyGzipFile)
{
    init(kDabMotDirectoryMode, 4000);
    const Bytes page = {'<', 'p', '>', 'h', 'i', '<', '/', 'p', '>'};
    const Bytes body = gzip(page);
    const Bytes dir = directory({{0x0101, motHeader(static_cast<std::uint32_t>(body.size()), "index.html", {0x51, 0x01},
                                                    1, 2)}}); // CompressionType gzip
    const Bytes packed = gzip(dir);
    Bytes entity = Bits()
                       .put({{1, 1}, {0, 1}, {static_cast<std::uint32_t>(9 + packed.size()), 30}, {1, 8}})
                       .put({{0, 2}, {static_cast<std::uint32_t>(dir.size()), 30}})
                       .done();
    entity.insert(entity.end(), packed.begin(), packed.end());
    const std::size_t half = entity.size() / 2;
    EXPECT_EQ(
        process(dataGroup(7, 0x0100, 1, true, Bytes(entity.begin() + static_cast<std::ptrdiff_t>(half), entity.end()))),
        0);
    EXPECT_EQ(process(dataGroup(7, 0x0100, 0, false,
                                Bytes(entity.begin(), entity.begin() + static_cast<std::ptrdiff_t>(half)))),
              0);
    EXPECT_EQ(received.directories, 0); // the early last segment was ignored
    EXPECT_EQ(
        process(dataGroup(7, 0x0100, 1, true, Bytes(entity.begin() + static_cast<std::ptrdiff_t>(half), entity.end()))),
        0);
    ASSERT_EQ(received.directories, 1);

    DABMOT_WLD_Dir* d = DABMOT_WLD_GetDirectory(mot);
    ASSERT_NE(d, nullptr);
    std::uint32_t length = 0;
    const std::uint8_t* index = DABMOT_WLD_FindDirectoryParam(d, kMotDirectoryIndex, &length);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(index + 1), length - 1), "index.html");
    DABMOT_WLD_Header entry;
    ASSERT_EQ(DABMOT_WLD_GetFirstDirectoryEntry(&entry, d), 0);
    EXPECT_EQ(entry.transportId, 0x0101);
    EXPECT_EQ(entry.compressionType, 1);
    EXPECT_EQ(DABMOT_WLD_GetNextDirectoryEntry(&entry, d), 10);
    EXPECT_EQ(DABMOT_WLD_GetDirectoryEntry(&entry, mot, 1), 3);

    Bytes object(body.size());
    ASSERT_EQ(DABMOT_WLD_RequestObject(object.data(), static_cast<std::uint32_t>(object.size()), 0x0101, mot), 0);
    EXPECT_EQ(DABMOT_WLD_RequestObject(object.data(), static_cast<std::uint32_t>(object.size()), 0x0101, mot), 5);
    EXPECT_EQ(process(dataGroup(4, 0x0101, 0, true, body)), 0);
    ASSERT_EQ(received.objects.size(), 1u);
    std::uint32_t size = 100;
    Bytes plain(size);
    ASSERT_EQ(DABMOT_WLD_Uncompress(plain.data(), &size, received.objects[0].data(),
                                    static_cast<std::uint32_t>(received.objects[0].size())),
              0);
    plain.resize(size);
    EXPECT_EQ(plain, page);

    // A new directory releases what the old one's objects had requested.
    Bytes other(8);
    ASSERT_EQ(DABMOT_WLD_RequestObject(other.data(), 8, 0x0102, mot), 0);
    EXPECT_EQ(process(dataGroup(6, 0x0103, 0, true, directory({{0x0102, motHeader(4, "new.txt")}}))), 0);
    EXPECT_EQ(received.directories, 2);
    EXPECT_EQ(DABMOT_WLD_FindObject(0x0102, mot), nullptr);
    Bytes again(4);
    EXPECT_EQ(DABMOT_WLD_RequestObject(again.data(), 4, 0x0102, mot), 0);
    EXPECT_EQ(DABMOT_WLD_FindObject(0x0102, mot), again.data());
}

TEST_F(Mot, DirectoryEntriesAreCheckedAgainstTheirData)
{
    init(kDabMotDirectoryMode, 4000);
    // A BodySize that can never complete, and a directory whose NumberOfObjects claims more entries.
    const Bytes dir = directory({{1, motHeader(200 * 8191 + 1, "big")}, {2, motHeader(5, "small")}});
    EXPECT_EQ(process(dataGroup(6, 0x0200, 0, true, dir)), 0);
    ASSERT_EQ(received.directories, 1);
    DABMOT_WLD_Header entry;
    EXPECT_EQ(DABMOT_WLD_GetDirectoryEntry(&entry, mot, 0), 1);
    EXPECT_EQ(DABMOT_WLD_GetDirectoryEntry(&entry, mot, 1), 0);
    EXPECT_EQ(entry.bodySize, 5u);

    // A body that the directory does not describe gives 6 and the directory once more.
    Bytes stranger(3);
    ASSERT_EQ(DABMOT_WLD_RequestObject(stranger.data(), 3, 7, mot), 0);
    EXPECT_EQ(process(dataGroup(4, 7, 0, true, Bytes{1, 2, 3})), 6);
    EXPECT_EQ(received.directories, 2);
    EXPECT_TRUE(received.objects.empty());

    Bytes lying = directory({{1, motHeader(5, "a")}});
    lying[5] = 3; // three objects
    init(kDabMotDirectoryMode, 4000);
    EXPECT_EQ(process(dataGroup(6, 0x0201, 0, true, lying)), 1);
    EXPECT_EQ(DABMOT_WLD_GetDirectory(mot), nullptr);
}

} // namespace

namespace {

TEST_F(Mot, FifoKeepsBodiesUntilTheyAreRequested)
{
    init(kDabMotDirectoryMode, 4000);
    Bytes small(100), fifo(9000);
    EXPECT_EQ(DABMOT_WLD_InitFifo(small.data(), 100, mot), 1);
    ASSERT_EQ(DABMOT_WLD_InitFifo(fifo.data(), 9000, mot), 0);
    const Bytes body = {'b', 'o', 'd', 'y'};
    EXPECT_EQ(process(dataGroup(4, 0x0301, 0, true, body)), 0); // before the directory: kept
    EXPECT_EQ(process(dataGroup(4, 0x0301, 0, true, body)), 0); // the same segment again: kept once
    EXPECT_EQ(DABMOT_WLD_ProcessFifo(mot), 4);
    EXPECT_EQ(process(dataGroup(6, 0x0300, 0, true, directory({{0x0301, motHeader(4, "b.txt")}}))), 0);
    ASSERT_EQ(received.directories, 1);
    Bytes object(4);
    ASSERT_EQ(DABMOT_WLD_RequestObject(object.data(), 4, 0x0301, mot), 0);
    EXPECT_EQ(DABMOT_WLD_ProcessFifo(mot), 0);
    ASSERT_EQ(received.objects.size(), 1u);
    EXPECT_EQ(received.objects[0], body);
    EXPECT_EQ(received.names[0], "b.txt");

    init(kDabMotHeaderMode);
    EXPECT_EQ(DABMOT_WLD_InitFifo(fifo.data(), 9000, mot), 3);
}

} // namespace

namespace {

int refuse(const std::uint8_t*, std::uint32_t, const DABMOT_WLD_Header*, void*)
{
    return 1;
}

TEST_F(Mot, HeaderUpdatesAndRefusingCallbacks)
{
    // A header update (ContentType 5, subtype 0) is an object without body.
    EXPECT_EQ(process(dataGroup(3, 4, 0, true, motHeader(0, "update", {}, 5, 0))), 0);
    ASSERT_EQ(received.objects.size(), 1u);
    EXPECT_TRUE(received.objects[0].empty());
    EXPECT_EQ(received.names[0], "update");

    ASSERT_EQ(DABMOT_WLD_Init(buffer.data(), static_cast<std::uint32_t>(buffer.size()), refuse, nullptr,
                              kDabMotHeaderMode, mot),
              0);
    process(dataGroup(3, 5, 0, true, motHeader(2, "b")));
    EXPECT_EQ(process(dataGroup(4, 5, 0, true, Bytes{1, 2})), 14);
}

} // namespace
