#pragma once

#include <cstdint>

/// A four-character code from four bytes, first byte most significant.
constexpr std::uint32_t fourcc(const char (&code)[5])
{
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

/// Index of a box type in the table of known types; 0 for an unknown type ("none").
int boxTypeIndex(std::uint32_t type);

/// The type at an index of the table (0 for "none" and indices outside it).
std::uint32_t boxTypeAt(int index);

constexpr int kBoxTypeCount = 137;
constexpr int kBoxTypeNone = 0;
constexpr int kBoxTypeInvalid = 1;

/// Whether four type bytes can start a box: each is 0 or printable ASCII (0x20 to 0x7E).
bool isValidBoxType(std::uint32_t type);
