#pragma once

#include <cstddef>
#include <cstdint>

// CRCs of ETSI EN 300 401 for FIBs, MSC data groups, packets and PAD.

/// CRC-16, generator x^16 + x^12 + x^5 + 1 (0x1021), preset 0xFFFF, MSB first, result complemented
/// (CRC-16/GENIBUS). "123456789" gives 0xD64E.
std::uint16_t Crc16Ccitt(const std::uint8_t* data, std::size_t length);

/// 1 when Crc16Ccitt(data, length) equals crc, else 0.
int Crc16Check(const std::uint8_t* data, std::size_t length, std::uint16_t crc);

/// CRC-8, polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x1D), preset 0xFF, result complemented (CRC-8/SAE-J1850).
/// "123456789" gives 0x4B.
std::uint8_t Crc8(const std::uint8_t* data, std::size_t length);

/// 1 when Crc8(data, length) equals crc, else 0.
int Crc8Check(const std::uint8_t* data, std::size_t length, std::uint8_t crc);

/// Fill 256-entry lookup tables for the two polynomials (MSB first).
void Crc16MakeTable(std::uint16_t* table);
void Crc8MakeTable(std::uint8_t* table);
