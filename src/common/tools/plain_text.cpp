#include "common/tools/plain_text.h"

#include "common/tools/format_duration.h"

namespace Common::Tools {

namespace {

/// The named character references that the program's own notices use; a broadcast text reaches a notice
/// escaped, with the first five alone.
struct NamedCharacter {
    QLatin1String name;
    char32_t character;
};
constexpr NamedCharacter kNamedCharacters[] = {
    {QLatin1String("amp"), U'&'},         {QLatin1String("lt"), U'<'},        {QLatin1String("gt"), U'>'},
    {QLatin1String("quot"), U'"'},        {QLatin1String("apos"), U'\''},     {QLatin1String("nbsp"), U'\u00A0'},
    {QLatin1String("middot"), U'\u00B7'}, {QLatin1String("reg"), U'\u00AE'},  {QLatin1String("larr"), U'\u2190'},
    {QLatin1String("uarr"), U'\u2191'},   {QLatin1String("rarr"), U'\u2192'}, {QLatin1String("darr"), U'\u2193'},
    {QLatin1String("crarr"), U'\u21B5'},
};

constexpr uint kLastCodePoint = 0x10FFFF;
constexpr uint kFirstSurrogate = 0xD800;
constexpr uint kLastSurrogate = 0xDFFF;

/// The character a reference such as "amp", "#38" or "#x26" stands for, or 0 when it names none.
char32_t referencedCharacter(QStringView reference)
{
    if (reference.startsWith(u'#')) {
        const bool hex = reference.size() > 1 && (reference[1] == u'x' || reference[1] == u'X');
        bool ok = false;
        const uint value = reference.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok)
            return 0;
        // As a browser reads them: nothing outside Unicode, no surrogate and no NUL.
        if (value == 0 || value > kLastCodePoint || (value >= kFirstSurrogate && value <= kLastSurrogate))
            return U'\uFFFD';
        return value;
    }
    for (const NamedCharacter& named : kNamedCharacters)
        if (reference == named.name)
            return named.character;
    return 0;
}

} // namespace

QString decodeCharacterReferences(const QString& text)
{
    constexpr qsizetype kLongestReference = 10;
    QString plain;
    plain.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length =
            text.at(i) == u'&' ? QStringView(text).mid(i + 1, kLongestReference + 1).indexOf(u';') : -1;
        const qsizetype end = i + 1 + length;
        const char32_t character = length > 0 ? referencedCharacter(QStringView(text).mid(i + 1, length)) : 0;
        if (character == 0) {
            plain.append(text.at(i++));
            continue;
        }
        plain.append(QString::fromUcs4(&character, 1));
        i = end + 1;
    }
    return plain;
}

QString balloonText(const QString& html)
{
    return decodeCharacterReferences(htmlToPlainText(html));
}

} // namespace Common::Tools
