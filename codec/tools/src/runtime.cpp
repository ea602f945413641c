#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "ksv/system.h"

void KsvTools_MemCopy(void* dst, const void* src, std::size_t n)
{
    if (n > 0)
        std::memcpy(dst, src, n);
}

void KsvTools_MemMove(void* dst, const void* src, std::size_t n)
{
    if (n > 0)
        std::memmove(dst, src, n);
}

void KsvTools_MemSet(void* dst, int value, std::size_t n)
{
    if (n > 0)
        std::memset(dst, value, n);
}

void KsvTools_MemClear(void* dst, std::size_t n)
{
    KsvTools_MemSet(dst, 0, n);
}

std::size_t KsvTools_StrLen(const char* text)
{
    return std::strlen(text);
}

char* KsvTools_StrCopy(char* dst, const char* src)
{
    return std::strcpy(dst, src);
}

int KsvTools_MemCompare(const void* a, const void* b, std::size_t n)
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < n; ++i) {
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

int KsvTools_StrCompare(const char* a, const char* b)
{
    const int result = std::strcmp(a, b);
    return (result > 0) - (result < 0);
}

int KsvTools_Abs(int value)
{
    return value < 0 ? static_cast<int>(0u - static_cast<unsigned>(value)) : value;
}

double KsvTools_MathFabs(double x)
{
    return std::fabs(x);
}
double KsvTools_MathPow(double x, double y)
{
    return std::pow(x, y);
}
double KsvTools_MathSqrt(double x)
{
    return std::sqrt(x);
}
double KsvTools_MathAtan(double x)
{
    return std::atan(x);
}
double KsvTools_MathLog(double x)
{
    return std::log(x);
}
double KsvTools_MathSin(double x)
{
    return std::sin(x);
}
double KsvTools_MathCos(double x)
{
    return std::cos(x);
}
double KsvTools_MathExp(double x)
{
    return std::exp(x);
}
double KsvTools_MathAtan2(double y, double x)
{
    return std::atan2(y, x);
}
double KsvTools_MathAcos(double x)
{
    return std::acos(x);
}
double KsvTools_MathTan(double x)
{
    return std::tan(x);
}
double KsvTools_MathFloor(double x)
{
    return std::floor(x);
}
double KsvTools_MathCeil(double x)
{
    return std::ceil(x);
}
double KsvTools_MathAtof(const char* text)
{
    return static_cast<float>(std::atof(text));
}

void KsvTools_PrintMessage(const char*) {}

void KsvTools_PrintFormatted(const char*, ...) {}

int KsvTools_FilePrintf(std::FILE* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = std::vfprintf(file, format, args);
    va_end(args);
    return result;
}

int KsvTools_Sprintf(char* buffer, std::size_t capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = std::vsnprintf(buffer, capacity, format, args);
    va_end(args);
    return result;
}

int KsvTools_FileSeek(std::FILE* file)
{
    return std::fseek(file, 0, SEEK_SET);
}

std::size_t KsvTools_FileWrite(const void* data, std::size_t size, std::size_t count, std::FILE* file)
{
    std::fwrite(data, size, count, file);
    return count;
}

std::size_t KsvTools_FileRead(void* data, std::size_t size, std::size_t count, std::FILE* file)
{
    if (size != 3)
        return std::fread(data, size, count, file);
    auto* out = static_cast<unsigned char*>(data);
    std::size_t read = 0;
    for (; read < count; ++read) {
        if (std::fread(out + 4 * read, 3, 1, file) != 1)
            break;
        out[4 * read + 3] = 0;
    }
    return read;
}
