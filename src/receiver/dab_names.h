#pragma once

#include <QString>

namespace ZTV {

/// English name of a language code (ETSI TS 101 756, table 9 and 10; low 8 bits); empty when unlisted.
QString languageName(int code);
/// International programme type name (low 8 bits); empty for 0 and unlisted codes.
QString programmeTypeName(int code);
/// Country name of a country id: ECC in bits 15-8, country code in bits 7-4, bits 3-0 zero.
QString countryName(quint16 countryId);

/// Texts of the DAB decoder library's status codes; any other value gives "no error".
const char* ficDecoderErrorText(int status);
const char* packetDecoderErrorText(const int& status);
const char* dabErrorText(int status);

} // namespace ZTV
