#include "receiver/dab_labels.h"

#include <array>

namespace ZTV {
namespace {

constexpr int kMaxLabelCharacters = 512;
constexpr int kShortLabelLength = 8;
constexpr int kFlaggedCharacters = 16;

// EBU Latin based repertoire (ETSI TS 101 756, table C.1, in the edition this receiver follows):
// Unicode code points of the bytes 0x00 to 0xFF.
constexpr std::array<char16_t, 256> kEbuLatin = [] {
    std::array<char16_t, 256> table{};
    for (int i = 0; i < 0x80; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<char16_t>(i);
    table[0x24] = 0x00A4;
    table[0x5E] = 0x2015;
    table[0x60] = 0x2016;
    table[0x7E] = 0x203E;
    constexpr char16_t kHigh[128] = {
        0x00E1, 0x00E0, 0x00E9, 0x00E8, 0x00ED, 0x00EC, 0x00F3, 0x00F2, 0x00FA, 0x00F9, 0x00D1, 0x00C7, 0x015E,
        0x00DF, 0x00A1, 0x0132, 0x00E2, 0x00E4, 0x00EA, 0x00EB, 0x00EE, 0x00EF, 0x00F4, 0x00F6, 0x00FB, 0x00FC,
        0x00F1, 0x00E7, 0x015F, 0x011F, 0x0131, 0x0133, 0x00AA, 0x03B1, 0x00A9, 0x2031, 0x011E, 0x011B, 0x0148,
        0x0151, 0x03C0, 0x20AC, 0x00A3, 0x0024, 0x2190, 0x2191, 0x2192, 0x2193, 0x00BA, 0x00B9, 0x00B2, 0x00B3,
        0x00B1, 0x0130, 0x0144, 0x0171, 0x00B5, 0x00BF, 0x00F7, 0x00B0, 0x00BC, 0x00BD, 0x00BE, 0x00A7, 0x00C1,
        0x00C0, 0x00C9, 0x00C8, 0x00CD, 0x00CC, 0x00D3, 0x00D2, 0x00DA, 0x00D9, 0x0158, 0x010C, 0x0160, 0x017D,
        0x00D0, 0x013F, 0x00C2, 0x00C4, 0x00CA, 0x00CB, 0x00CE, 0x00CF, 0x00D4, 0x00D6, 0x00DB, 0x00DC, 0x0159,
        0x010D, 0x0161, 0x017E, 0x0111, 0x0140, 0x00C3, 0x00C5, 0x00C6, 0x0152, 0x0177, 0x00DD, 0x00D5, 0x00D8,
        0x00DE, 0x014A, 0x0154, 0x0106, 0x015A, 0x0179, 0x0166, 0x00F0, 0x00E3, 0x00E5, 0x00E6, 0x0153, 0x0175,
        0x00FD, 0x00F5, 0x00F8, 0x00FE, 0x014B, 0x0155, 0x0107, 0x015B, 0x017A, 0x0167, 0x00BF,
    };
    for (int i = 0; i < 128; ++i)
        table[0x80 + static_cast<std::size_t>(i)] = kHigh[i];
    return table;
}();

int boundedCount(int count)
{
    return count < 0 ? 0 : count > kMaxLabelCharacters ? kMaxLabelCharacters : count;
}

QString ebuLatinText(const std::uint8_t* bytes, int count)
{
    const int length = boundedCount(count);
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        text[i] = QChar(kEbuLatin[bytes[i]]);
    return text;
}

QString ucs2Text(const std::uint8_t* bytes, int count)
{
    const int length = boundedCount(count / 2);
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        text[i] = QChar(static_cast<char16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]));
    return text;
}

} // namespace

QString decodeDabLabelUntrimmed(int charset, const std::uint8_t* bytes, int count)
{
    if (bytes == nullptr || count <= 0)
        return {};
    switch (charset & 0xFF) {
    case static_cast<int>(DabCharset::Ucs2):
        return ucs2Text(bytes, count);
    case static_cast<int>(DabCharset::Utf8):
        return QString::fromUtf8(reinterpret_cast<const char*>(bytes), count);
    default:
        return ebuLatinText(bytes, count);
    }
}

QString decodeDabLabel(int charset, const std::uint8_t* bytes, int count)
{
    const QString text = decodeDabLabelUntrimmed(charset, bytes, count);
    return (charset & 0xFF) == static_cast<int>(DabCharset::Utf8) ? text : text.trimmed();
}

QString decodeEbuLatinLabel(const std::uint8_t* bytes, int count)
{
    return bytes == nullptr ? QString() : ebuLatinText(bytes, count).trimmed();
}

QString decodeUcs2Label(const std::uint8_t* bytes, int count)
{
    return bytes == nullptr ? QString() : ucs2Text(bytes, count).trimmed();
}

QString makeShortLabel(const QString& label, quint16 flags)
{
    QString result;
    for (int i = 0; i < label.size() && i < kFlaggedCharacters && result.size() < kShortLabelLength; ++i)
        if ((flags >> (15 - i) & 1) != 0)
            result.append(label[i]);
    return result;
}

} // namespace ZTV
