#include "ebu_latin.h"

#include <stdexcept>

namespace test {
namespace {

// Code points of bytes 0x80-0xFF, rows of sixteen.
constexpr char32_t kHigh[128] = {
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

std::vector<char32_t> decodeUtf8(const std::string& s)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < s.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += 1 + static_cast<std::size_t>(extra);
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> encodeEbuLatin(const std::string& utf8)
{
    std::vector<std::uint8_t> out;
    for (char32_t cp : decodeUtf8(utf8)) {
        if (cp < 0x80 && cp != 0x24 && cp != 0x5E && cp != 0x60 && cp != 0x7E) {
            out.push_back(static_cast<std::uint8_t>(cp));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 128 && found < 0; ++i)
            if (kHigh[i] == cp)
                found = 0x80 + i;
        if (found < 0)
            throw std::invalid_argument("character outside the EBU Latin table");
        out.push_back(static_cast<std::uint8_t>(found));
    }
    return out;
}

std::vector<std::uint8_t> shortLabel(const std::uint8_t* label, std::uint16_t flags)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < 16; ++i)
        if (flags & (0x8000 >> i))
            out.push_back(label[i]);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::vector<std::uint8_t> trimmed(const std::uint8_t* label, std::size_t length)
{
    std::vector<std::uint8_t> out(label, label + length);
    while (!out.empty() && (out.back() == ' ' || out.back() == 0))
        out.pop_back();
    return out;
}

} // namespace test
