#include "journaline/string_tools.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QStringList>

namespace {

std::string fillLeft(std::string text, unsigned char width, char fill, std::size_t after = 0)
{
    if (!text.empty() && text.size() < width)
        text.insert(after, width - text.size(), fill);
    return text;
}

template <typename T, typename Convert>
bool splitConvert(const std::string& text, std::vector<T>& out, const std::string& delimiter,
                  const std::string& trimSet, Convert convert)
{
    out.clear();
    std::vector<std::string> parts;
    if (!split(text, parts, delimiter, trimSet))
        return false;
    for (const std::string& part : parts)
        out.push_back(static_cast<T>(convert(part)));
    return true;
}

template <typename T, typename Write>
bool joinWith(const std::vector<T>& items, std::string& out, const std::string& separator, Write write)
{
    if (items.empty())
        return false;
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            joined += separator;
        joined += write(items[i]);
    }
    out = joined;
    return true;
}

std::string geoText(float degrees, const std::string& separator, bool latitude)
{
    const float whole = std::trunc(degrees);
    const float minutes = (degrees - whole) * 60.0f;
    const float seconds = (minutes - std::trunc(minutes)) * 60.0f;
    std::string text = intToString(std::labs(static_cast<long>(whole)), 2, '0');
    text += "&#176;" + separator;
    text += intToString(std::labs(static_cast<long>(std::trunc(minutes))), 2, '0');
    text += "'" + separator;
    text += doubleToString(std::fabs(seconds), 3, '.');
    text += "\"" + separator;
    text += latitude ? (degrees >= 0 ? "N" : "S") : (degrees >= 0 ? "E" : "W");
    return text;
}

} // namespace

std::string intToString(long value, unsigned char width, char fill)
{
    const std::string text = std::to_string(value);
    return fillLeft(text, width, fill, value < 0 ? 1 : 0);
}

std::string uintToString(unsigned long value, unsigned char width, char fill)
{
    return fillLeft(std::to_string(value), width, fill);
}

std::string uint64ToString(std::uint64_t value, unsigned char width, char fill)
{
    return fillLeft(std::to_string(value), width, fill);
}

std::string doubleToString(double value, int precision, char decimalChar)
{
    std::array<char, 512> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, precision);
    std::string text(buffer.data(), result.ec == std::errc{} ? result.ptr : buffer.data());
    if (const auto dot = text.find('.'); dot != std::string::npos)
        text[dot] = decimalChar;
    return text;
}

std::string toHexString(unsigned long value, const std::string& prefix, const std::string& suffix,
                        const std::string& groupSeparator, unsigned char width, bool padOddGroup, bool lowerCase)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, lowerCase ? "%lx" : "%lX", value);
    std::string digits = buffer;
    if (width != 0 && digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    if (padOddGroup && digits.size() % 2 == 1)
        digits.insert(0, 1, '0');
    std::string grouped;
    const std::size_t first = digits.size() % 2 == 1 ? 1 : std::min<std::size_t>(2, digits.size());
    grouped = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); i += 2)
        grouped += groupSeparator + digits.substr(i, 2);
    return prefix + grouped + suffix;
}

std::string hexDump(const std::string& data, const std::string& separator, bool lowerCase)
{
    std::string out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i)
            out += separator;
        out += toHexString(static_cast<unsigned char>(data[i]), "", "", "", 2, false, lowerCase);
    }
    return out;
}

std::string uintToBytes(unsigned value, unsigned char length)
{
    std::string out(length, '\0');
    for (int i = 0; i < length && i < 4; ++i)
        out[length - 1 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

int stringToInt(const std::string& text)
{
    return static_cast<int>(stringToLong(text));
}

long stringToLong(const std::string& text)
{
    if (text.rfind("0x", 0) == 0)
        return std::strtol(text.c_str() + 2, nullptr, 16);
    return std::strtol(text.c_str(), nullptr, 10);
}

unsigned stringToUInt(const std::string& text)
{
    if (text.empty())
        return 0;
    if (text[0] == 'x' || text[0] == 'X')
        return static_cast<unsigned>(std::strtoul(text.c_str() + 1, nullptr, 16));
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return static_cast<unsigned>(std::strtoul(text.c_str() + 2, nullptr, 16));
    return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
}

unsigned char stringToUInt8(const std::string& text)
{
    return static_cast<unsigned char>(std::min(stringToUInt(text), 255u));
}

unsigned short stringToUInt16(const std::string& text)
{
    return static_cast<unsigned short>(std::min(stringToUInt(text), 65535u));
}

double stringToDouble(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

unsigned bytesToUInt(const std::string& bytes)
{
    unsigned value = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

bool bytesToSigned24(const std::string& bytes, int* out)
{
    if (bytes.size() != 3 || !out)
        return false;
    int value = static_cast<int>(bytesToUInt(bytes));
    if (value & 0x800000)
        value -= 0x1000000;
    *out = value;
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isDigitsOnly(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), isDigit);
}

bool isNumber(const std::string& text, double* out)
{
    if (text.empty())
        return false;
    const double value = std::strtod(text.c_str(), nullptr);
    if (out)
        *out = value;
    if (value != 0)
        return true;
    int dots = 0;
    for (char c : text) {
        if (c == '.')
            ++dots;
        else if (!isDigit(c))
            return false;
    }
    return dots <= 1;
}

void toUpperCase(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void toLowerCase(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string toUpperCopy(const std::string& text)
{
    std::string copy = text;
    toUpperCase(copy);
    return copy;
}

std::string toLowerCopy(const std::string& text)
{
    std::string copy = text;
    toLowerCase(copy);
    return copy;
}

std::string trimLeft(const std::string& text, const std::string& set)
{
    const auto start = text.find_first_not_of(set);
    return start == std::string::npos ? std::string() : text.substr(start);
}

std::string trimRight(const std::string& text, const std::string& set)
{
    const auto end = text.find_last_not_of(set);
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string trim(const std::string& text, const std::string& set)
{
    return trimRight(trimLeft(text, set), set);
}

void trimLeftInPlace(std::string& text, const std::string& set)
{
    text = trimLeft(text, set);
}
void trimRightInPlace(std::string& text, const std::string& set)
{
    text = trimRight(text, set);
}
void trimInPlace(std::string& text, const std::string& set)
{
    text = trim(text, set);
}

bool split(const std::string& text, std::vector<std::string>& out, const std::string& delimiter,
           const std::string& trimSet)
{
    out.clear();
    if (delimiter.empty())
        return false;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t next = text.find(delimiter, p);
        if (next == std::string::npos)
            next = text.size();
        std::string part = text.substr(p, next - p);
        if (!trimSet.empty())
            part = trim(part, trimSet);
        if (!part.empty())
            out.push_back(part);
        p = next + delimiter.size();
    }
    return true;
}

bool splitToLongs(const std::string& text, std::vector<long>& out, const std::string& delimiter,
                  const std::string& trimSet)
{
    return splitConvert(text, out, delimiter, trimSet, stringToLong);
}

bool splitToInts(const std::string& text, std::vector<int>& out, const std::string& delimiter,
                 const std::string& trimSet)
{
    return splitConvert(text, out, delimiter, trimSet, stringToInt);
}

bool splitToUInts(const std::string& text, std::vector<unsigned>& out, const std::string& delimiter,
                  const std::string& trimSet)
{
    return splitConvert(text, out, delimiter, trimSet, stringToUInt);
}

bool splitToUInt8s(const std::string& text, std::vector<unsigned char>& out, const std::string& delimiter,
                   const std::string& trimSet)
{
    return splitConvert(text, out, delimiter, trimSet, stringToUInt8);
}

bool splitToUInt16s(const std::string& text, std::vector<unsigned short>& out, const std::string& delimiter,
                    const std::string& trimSet)
{
    return splitConvert(text, out, delimiter, trimSet, stringToUInt16);
}

bool splitToDoubles(const std::string& text, std::vector<double>& out, const std::string& delimiter,
                    const std::string& trimSet)
{
    return splitConvert(text, out, delimiter, trimSet, stringToDouble);
}

bool extractBetween(const std::string& text, std::vector<std::string>& out, const std::string& startMarker,
                    const std::string& endMarker, const std::string& trimSet)
{
    out.clear();
    if (text.empty())
        return true;
    if (startMarker.empty() || endMarker.empty() || startMarker == endMarker)
        return false;
    std::size_t p = 0;
    while (text.size() - p > startMarker.size() + endMarker.size()) {
        const std::size_t start = text.find(startMarker, p);
        if (start == std::string::npos)
            break;
        const std::size_t end = text.find(endMarker, start + startMarker.size());
        if (end == std::string::npos)
            break;
        const std::string part =
            trim(text.substr(start + startMarker.size(), end - start - startMarker.size()), trimSet);
        if (!part.empty())
            out.push_back(part);
        p = end + endMarker.size();
    }
    return true;
}

std::string extractDigits(const std::string& text, std::size_t position, bool backwards)
{
    if (text.empty() || position > text.size())
        return {};
    if (!backwards) {
        std::size_t end = position;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        return text.substr(position, end - position);
    }
    const std::size_t end = position == 0 ? text.size() : position;
    std::size_t start = end;
    while (start > 0 && isDigit(text[start - 1]))
        --start;
    return text.substr(start, end - start);
}

bool joinStrings(const std::vector<std::string>& items, std::string& out, const std::string& separator)
{
    return joinWith(items, out, separator, [](const std::string& s) { return s; });
}

bool joinIntegers(const std::vector<int>& items, std::string& out, const std::string& separator)
{
    return joinWith(items, out, separator, [](int v) { return intToString(v); });
}

bool joinIntegers(const std::vector<unsigned>& items, std::string& out, const std::string& separator)
{
    return joinWith(items, out, separator, [](unsigned v) { return intToString(static_cast<long>(v)); });
}

bool joinDoubles(const std::vector<double>& items, std::string& out, const std::string& separator)
{
    return joinWith(items, out, separator, [](double v) { return doubleToString(v, 3, '.'); });
}

bool readGeoPair(const std::string& sixBytes, int* latitude, int* longitude)
{
    if (sixBytes.size() != 6)
        return false;
    return bytesToSigned24(sixBytes.substr(0, 3), latitude) && bytesToSigned24(sixBytes.substr(3, 3), longitude);
}

bool formatGeoPosition(int latitude, int longitude, std::string& out, const std::string& separator, bool decimal)
{
    const float lat = static_cast<float>(latitude / 92000.0);
    const float lon = static_cast<float>(longitude / 46000.0);
    if (decimal)
        out = doubleToString(lat, 6, '.') + "," + separator + doubleToString(lon, 6, '.');
    else
        out = geoText(lat, separator, true) + "," + separator + geoText(lon, separator, false);
    return true;
}

bool parseGeoPosition(const std::string& sixBytes, std::string& out, const std::string& separator, bool decimal)
{
    int latitude = 0, longitude = 0;
    if (!readGeoPair(sixBytes, &latitude, &longitude))
        return false;
    return formatGeoPosition(latitude, longitude, out, separator, decimal);
}

QString toHexQString(const QString& text, const QString& separator)
{
    QStringList parts;
    for (const QChar c : text)
        parts << (c.unicode() > 255 ? QStringLiteral("0") : QString::number(c.unicode(), 16));
    return parts.join(separator);
}
