#include "box_types.h"

#include <algorithm>
#include <array>

namespace {

// The box types the library knows, in the order of their indices. Index 0 stands for a type not in
// the table, index 1 for an invalid header; neither is ever written.
constexpr std::array<const char*, kBoxTypeCount> kBoxTypes = {
    "none",
    "INVD",
    "ftyp",
    "moov",
    "mvhd",
    "iods",
    "trak",
    "tkhd",
    "mdia",
    "tref",
    "edts",
    "mdhd",
    "hdlr",
    "minf",
    "smhd",
    "dinf",
    "nmhd",
    "hmhd",
    "vmhd",
    "dref",
    "elst",
    "stbl",
    "stts",
    "stsd",
    "stsz",
    "stz2",
    "stsc",
    "stco",
    "co64",
    "stss",
    "ctts",
    "subs",
    "mp4a",
    "m4ae",
    "mp4v",
    "mp4s",
    "esds",
    "url ",
    "padb",
    "uuid",
    "hint",
    "dpnd",
    "ipir",
    "mpod",
    "sync",
    "cdsc",
    "mdat",
    "udta",
    "cprt",
    "rtp ",
    "srtp",
    "enca",
    "encv",
    "eavc",
    "sinf",
    "frma",
    "schm",
    "schi",
    "odkm",
    "osfm",
    "ohdr",
    "iSFM",
    "iKMS",
    "iSLT",
    "avc1",
    "avcp",
    "avcC",
    "btrt",
    "m4ds",
    "avss",
    "avll",
    "sdep",
    "sdtp",
    "sbgp",
    "sgpd",
    "wide",
    "alis",
    "wave",
    "chan",
    "twos",
    "sowt",
    "fl32",
    "fl64",
    "in24",
    "in32",
    "lpcm",
    "2vuy",
    "yuv2",
    "v308",
    "v408",
    "v216",
    "v410",
    "v210",
    "gama",
    "fiel",
    "clap",
    "colr",
    "pasp",
    "s263",
    "d263",
    "bitr",
    "samr",
    "sawb",
    "damr",
    "sawp",
    "dawp",
    "meta",
    "xml ",
    "href",
    "burl",
    "ilst",
    "\xA9nam",
    "\xA9"
    "ART",
    "\xA9wrt",
    "\xA9"
    "alb",
    "\xA9"
    "day",
    "\xA9too",
    "\xA9"
    "cmt",
    "\xA9gen",
    "trkn",
    "cpil",
    "tmpo",
    "covr",
    "----",
    "mean",
    "name",
    "data",
    "free",
    "skip",
    "mvex",
    "mehd",
    "trex",
    "moof",
    "mfhd",
    "traf",
    "tfhd",
    "trun",
};

constexpr std::uint32_t code(const char* text)
{
    return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16 |
           std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint32_t(std::uint8_t(text[3]));
}

} // namespace

int boxTypeIndex(std::uint32_t type)
{
    for (int i = 2; i < kBoxTypeCount; ++i)
        if (code(kBoxTypes[std::size_t(i)]) == type)
            return i;
    return kBoxTypeNone;
}

std::uint32_t boxTypeAt(int index)
{
    return index > 1 && index < kBoxTypeCount ? code(kBoxTypes[std::size_t(index)]) : 0;
}

bool isValidBoxType(std::uint32_t type)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        const std::uint32_t byte = (type >> shift) & 0xFF;
        if (byte != 0 && (byte < 0x20 || byte > 0x7E))
            return false;
    }
    return true;
}
