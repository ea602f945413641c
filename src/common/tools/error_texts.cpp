#include "common/tools/error_texts.h"

#include <cstdio>

namespace Common::Tools {

namespace {

struct CodeText {
    int code;
    const char* text;
};

constexpr CodeText kMotTexts[] = {
    {1, "missing ressource (not enough memory or entities)"},
    {2, "missing transport ID (mot objects need a transport id)--> data error"},
    {3, "use of MODE is not correct: DG type 3 not allowed in Directory mode-->probably failure in initialisation"},
    {4, "the Directory is not (fully) received yet-->feed with more segments"},
    {5, "a requested object is already in the list of objects --> previous allocated memory for this mot object "
        "should be de-allocated"},
    {6, "a requested header in the Directory was not found -->transport id of this header does not exist in the "
        "directory"},
    {7, "Datagroup type is not allowed in this mode-->probably failure in initialisation"},
    {8, "status message for the decoder: entity is incomplete-->feed with more segments"},
    {9, "status message for the decoder: no entity requested"},
    {10, "signals that DABMOT_WLD_Dir->pucNextHdr points to the last header of the directory"},
    {11, "signals that the Time parameters for MJD and UTC can be ignored and MOT object should be used immediately"},
    {12, "crc error"},
    {13, "decompression fault"},
};

constexpr CodeText kZlibTexts[] = {
    {-6, "ZLIB: zlib version mismatch!"},
    {-5, "ZLIB: Z_BUF_ERROR!"},
    {-4, "ZLIB: out of memory"},
    {-3, "ZLIB: invalid or incomplete deflate data"},
    {-2, "ZLIB: invalid compression level"},
};

constexpr int kZlibErrno = -1;

} // namespace

const char* motDecoderErrorText(const int& code)
{
    for (const CodeText& row : kMotTexts)
        if (row.code == code)
            return row.text;
    return "no error";
}

const char* zlibErrorText(int code)
{
    for (const CodeText& row : kZlibTexts)
        if (row.code == code)
            return row.text;
    if (code == kZlibErrno) {
        if (std::ferror(stdin) != 0)
            return "ZLIB: error reading stdin";
        if (std::ferror(stdout) != 0)
            return "ZLIB: error writing stdout";
    }
    return "ZLIB: unknown error";
}

} // namespace Common::Tools
