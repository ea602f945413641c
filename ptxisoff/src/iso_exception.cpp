#include "ptxisoff/iso_exception.h"

#include <algorithm>
#include <cstring>

CISOException::CISOException(std::int32_t errorCode, const char* sourceFile, std::int32_t sourceLine)
    : code(errorCode), file{}, line(sourceLine)
{
    if (sourceFile)
        std::memcpy(file, sourceFile, std::min(std::strlen(sourceFile), sizeof(file)));
}
