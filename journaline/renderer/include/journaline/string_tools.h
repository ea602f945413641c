#pragma once

// The renderer's text tools on 8-bit strings (no encoding assumed): numbers to text and back,
// big-endian byte strings, case, trimming, splitting and joining, hexadecimal dumps, and Journaline's
// 24-bit geographic positions.

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

std::string intToString(long value, unsigned char width = 0, char fill = ' ');
std::string uintToString(unsigned long value, unsigned char width = 0, char fill = ' ');
std::string uint64ToString(std::uint64_t value, unsigned char width = 0, char fill = ' ');
/// "%.*f" in the C locale, then the first "." becomes decimalChar.
std::string doubleToString(double value, int precision, char decimalChar = '.');
std::string toHexString(unsigned long value, const std::string& prefix = "", const std::string& suffix = "",
                        const std::string& groupSeparator = "", unsigned char width = 0, bool padOddGroup = false,
                        bool lowerCase = false);
std::string hexDump(const std::string& data, const std::string& separator, bool lowerCase);
/// `length` bytes, big-endian; bytes beyond four are 0.
std::string uintToBytes(unsigned value, unsigned char length);

int stringToInt(const std::string& text);
long stringToLong(const std::string& text);
unsigned stringToUInt(const std::string& text);
unsigned char stringToUInt8(const std::string& text);
unsigned short stringToUInt16(const std::string& text);
double stringToDouble(const std::string& text);
unsigned bytesToUInt(const std::string& bytes);
bool bytesToSigned24(const std::string& bytes, int* out);

bool isDigit(char c);
bool isDigitsOnly(const std::string& text);
bool isNumber(const std::string& text, double* out);

void toUpperCase(std::string& text);
void toLowerCase(std::string& text);
std::string toUpperCopy(const std::string& text);
std::string toLowerCopy(const std::string& text);

std::string trimLeft(const std::string& text, const std::string& set);
std::string trimRight(const std::string& text, const std::string& set);
std::string trim(const std::string& text, const std::string& set);
void trimLeftInPlace(std::string& text, const std::string& set);
void trimRightInPlace(std::string& text, const std::string& set);
void trimInPlace(std::string& text, const std::string& set);

bool split(const std::string& text, std::vector<std::string>& out, const std::string& delimiter,
           const std::string& trimSet = "");
bool splitToLongs(const std::string& text, std::vector<long>& out, const std::string& delimiter,
                  const std::string& trimSet = "");
bool splitToInts(const std::string& text, std::vector<int>& out, const std::string& delimiter,
                 const std::string& trimSet = "");
bool splitToUInts(const std::string& text, std::vector<unsigned>& out, const std::string& delimiter,
                  const std::string& trimSet = "");
bool splitToUInt8s(const std::string& text, std::vector<unsigned char>& out, const std::string& delimiter,
                   const std::string& trimSet = "");
bool splitToUInt16s(const std::string& text, std::vector<unsigned short>& out, const std::string& delimiter,
                    const std::string& trimSet = "");
bool splitToDoubles(const std::string& text, std::vector<double>& out, const std::string& delimiter,
                    const std::string& trimSet = "");
bool extractBetween(const std::string& text, std::vector<std::string>& out, const std::string& startMarker,
                    const std::string& endMarker, const std::string& trimSet = "");
std::string extractDigits(const std::string& text, std::size_t position, bool backwards);
bool joinStrings(const std::vector<std::string>& items, std::string& out, const std::string& separator);
bool joinIntegers(const std::vector<int>& items, std::string& out, const std::string& separator);
bool joinIntegers(const std::vector<unsigned>& items, std::string& out, const std::string& separator);
bool joinDoubles(const std::vector<double>& items, std::string& out, const std::string& separator);

/// Degrees are latitude / 92,000 and longitude / 46,000.
bool readGeoPair(const std::string& sixBytes, int* latitude, int* longitude);
bool formatGeoPosition(int latitude, int longitude, std::string& out, const std::string& separator, bool decimal);
bool parseGeoPosition(const std::string& sixBytes, std::string& out, const std::string& separator, bool decimal);

/// Each character's code in lower-case hexadecimal without fill (above 255: "0"), joined.
QString toHexQString(const QString& text, const QString& separator);
