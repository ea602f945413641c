#pragma once

#include <QString>
#include <cstdint>

namespace ZTV {

/// Character sets a broadcaster may signal for a label (ETSI TS 101 756, table 1).
enum class DabCharset { EbuLatin = 0, Ucs2 = 6, Utf8 = 15 };

/// Decodes a label in the signalled character set (only its low 8 bits count); EBU Latin and UCS-2
/// texts are trimmed, UTF-8 texts are not.
QString decodeDabLabel(int charset, const std::uint8_t* bytes, int count);
/// The same, never trimmed: the short-label flags select from these characters.
QString decodeDabLabelUntrimmed(int charset, const std::uint8_t* bytes, int count);
QString decodeEbuLatinLabel(const std::uint8_t* bytes, int count);
/// Big-endian UCS-2; an odd last byte is ignored.
QString decodeUcs2Label(const std::uint8_t* bytes, int count);

/// The short label: character i of the first 16 is taken when bit 15 - i of the flags is set, at
/// most 8 characters. The flags select from the label as received, leading blanks included.
QString makeShortLabel(const QString& label, quint16 flags);

} // namespace ZTV
