#pragma once

#include <cstdint>

/// Error codes of the ISO media file library, the `code` of a CISOException.
enum ISOErrorCode : std::int32_t {
    kISOInconsistentTable = 0, ///< a composition offset appended to a table whose lists differ in length
    kISOBadBoxSize = 1,        ///< box content inconsistent with its size; a count that does not fit its box
    kISOMissingBox = 2,        ///< a mandatory box is missing; the stream delivers no data
    kISOWriteMismatch = 3,     ///< bytes written differ from the size computed; a short write or failed seek
    kISONoData = 4,            ///< required data not available
    kISOUnsupported = 5,       ///< unsupported value
    kISOAllocation = 6,        ///< allocation failure or missing object
    kISODuplicateTrack = 7,    ///< a track ID that an existing track already has
};

/// The only error report of the library, thrown by value.
struct CISOException {
    CISOException(std::int32_t errorCode, const char* sourceFile, std::int32_t sourceLine);

    std::int32_t code;
    char file[128]; ///< source file that raised it, truncated (not terminated when full)
    std::int32_t line;
};

#define ISO_THROW(code) throw CISOException((code), __FILE__, __LINE__)
