#include "receiver/dab_names.h"

#include <algorithm>
#include <iterator>

namespace ZTV {
namespace {

// Language codes of ETSI TS 101 756 (tables 9 and 10), as this receiver names them.
constexpr const char* kLanguages[128] = {
    "Unknown/not applicable",
    "Albanian",
    "Breton",
    "Catalan",
    "Croatian",
    "Welsh",
    "Czech",
    "Danish",
    "German",
    "English",
    "Spanish",
    "Esperanto",
    "Estonian",
    "Basque",
    "Faroese",
    "French",
    "Frisian",
    "Irish",
    "Gaelic",
    "Galician",
    "Icelandic",
    "Italian",
    "Lappish",
    "Latin",
    "Latvian",
    "Luxembourgian",
    "Lithuanian",
    "Hungarian",
    "Maltese",
    "Dutch",
    "Norwegian",
    "Occitan",
    "Polish",
    "Portuguese",
    "Romanian",
    "Romansh",
    "Serbian",
    "Slovak",
    "Slovene",
    "Finnish",
    "Swedish",
    "Turkish",
    "Flemish",
    "Walloon",
    "rfu",
    "rfu",
    "rfu",
    "rfu",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "Background sound/clean feed",
    "rfu",
    "rfu",
    "rfu",
    "rfu",
    "Zulu",
    "Vietnamese",
    "Uzbek",
    "Urdu",
    "Ukranian",
    "Thai",
    "Telugu",
    "Tatar",
    "Tamil",
    "Tadzhik",
    "Swahili",
    "Sranan Tongo",
    "Somali",
    "Sinhalese",
    "Shona",
    "Serbo-Croat",
    "Ruthenian",
    "Russian",
    "Quechua",
    "Pushtu",
    "Punjabi",
    "Persian",
    "Papamiento",
    "Oriya",
    "Nepali",
    "Ndebele",
    "",
    "Moldavian",
    "Malaysian",
    "Malagasay",
    "Macedonian",
    "Laotian",
    "Korean",
    "Khmer",
    "Kazakh",
    "Kannada",
    "Japanese",
    "Indonesian",
    "Hindi",
    "Hebrew",
    "Hausa",
    "Gurani",
    "Gujurati",
    "Greek",
    "Georgian",
    "Fulani",
    "Dari",
    "Churash",
    "Chinese",
    "Burmese",
    "Bulgarian",
    "Bengali",
    "Belorussian",
    "Bambora",
    "Azerbijani",
    "Assamese",
    "Armenian",
    "Arabic",
    "",
};

// International programme types (ETSI TS 101 756, table 12).
constexpr const char* kProgrammeTypes[30] = {
    "",
    "News",
    "Current Affairs",
    "Information",
    "Sport",
    "Education",
    "Drama",
    "Culture",
    "Science",
    "Varied",
    "Pop Music",
    "Rock Music",
    "Easy Listening Music",
    "Light Classical",
    "Serious Classical",
    "Other Music",
    "Weather/meteorology",
    "Finance/Business",
    "Children's programmes",
    "Social Affairs",
    "Religion",
    "Phone In",
    "Travel",
    "Leisure",
    "Jazz Music",
    "Country Music",
    "National Music",
    "Oldies Music",
    "Folk Music",
    "Documentary",
};

struct CountryRow {
    quint16 id;
    const char* name;
};

// Country ids (ECC and country code, ETSI TS 101 756, tables 3 to 7), in ascending order.
constexpr CountryRow kCountries[] = {
    {0xA010, "United States of America"},
    {0xA020, "United States of America"},
    {0xA030, "United States of America"},
    {0xA040, "United States of America"},
    {0xA050, "United States of America"},
    {0xA060, "United States of America"},
    {0xA070, "United States of America"},
    {0xA080, "United States of America"},
    {0xA090, "United States of America"},
    {0xA1A0, "Greenland"},
    {0xA1B0, "Greenland"},
    {0xA1C0, "Canada"},
    {0xA1D0, "Greenland"},
    {0xA1E0, "Greenland"},
    {0xA1F0, "Greenland"},
    {0xA210, "Anguilla"},
    {0xA220, "Antigua and Barbuda"},
    {0xA230, "Equador"},
    {0xA240, "Falkland Islands"},
    {0xA250, "Barbados"},
    {0xA260, "Belize"},
    {0xA270, "Cayman Islands"},
    {0xA280, "Costa Rica"},
    {0xA290, "Cuba"},
    {0xA2A0, "Argentina"},
    {0xA2B0, "Brazil"},
    {0xA2C0, "Bermuda"},
    {0xA2D0, "Netherlands Antilles"},
    {0xA2E0, "Guadeloupe"},
    {0xA2F0, "Bahamas"},
    {0xA310, "Bolivia"},
    {0xA320, "Colombia"},
    {0xA330, "Jamaica"},
    {0xA340, "Martinique"},
    {0xA360, "Paraguay"},
    {0xA370, "Nicaragua"},
    {0xA380, "Puerto Rico"},
    {0xA390, "Panama"},
    {0xA3A0, "Dominica"},
    {0xA3B0, "Dominican Republic"},
    {0xA3C0, "Chile"},
    {0xA3D0, "Grenada"},
    {0xA3E0, "Turks and Caicos islands"},
    {0xA3F0, "Guyana"},
    {0xA410, "Guatemala"},
    {0xA420, "Honduras"},
    {0xA430, "Aruba"},
    {0xA450, "Montserrat"},
    {0xA460, "Trinidad and Tobago"},
    {0xA470, "Peru"},
    {0xA480, "Surinam"},
    {0xA490, "Uruguay"},
    {0xA4A0, "St. Kitts"},
    {0xA4B0, "St. Lucia"},
    {0xA4C0, "El Salvador"},
    {0xA4D0, "Haiti"},
    {0xA4E0, "Venezuela"},
    {0xA4F0, "Mexico"},
    {0xA5C0, "St. Vincent"},
    {0xA5F0, "Virgin islands"},
    {0xA6F0, "St. Pierre and Michelon"},
    {0xD010, "Cameroon"},
    {0xD020, "Central African Republic"},
    {0xD030, "Djibouti"},
    {0xD040, "Madagascar"},
    {0xD050, "Mali"},
    {0xD060, "Angola"},
    {0xD070, "Equatorial Guinea"},
    {0xD080, "Gabon"},
    {0xD090, "Republic of Guinea"},
    {0xD0A0, "South Africa"},
    {0xD0B0, "Burkina Faso"},
    {0xD0C0, "Congo"},
    {0xD0D0, "Togo"},
    {0xD0E0, "Benin"},
    {0xD0F0, "Malawi"},
    {0xD110, "Namibia"},
    {0xD120, "Liberia"},
    {0xD130, "Ghana"},
    {0xD140, "Mauritania"},
    {0xD150, "Sao Tome and Principe"},
    {0xD160, "Cape Verde"},
    {0xD170, "Senegal"},
    {0xD180, "Gambia"},
    {0xD190, "Burundi"},
    {0xD1A0, "Ascension Island"},
    {0xD1B0, "Botswana"},
    {0xD1C0, "Comoros"},
    {0xD1D0, "Tanzania"},
    {0xD1E0, "Ethiopia"},
    {0xD1F0, "Nigeria"},
    {0xD210, "Sierra Leone"},
    {0xD220, "Zimbabwe"},
    {0xD230, "Mozambique"},
    {0xD240, "Uganda"},
    {0xD250, "Swaziland"},
    {0xD260, "Kenya"},
    {0xD270, "Somalia"},
    {0xD280, "Niger"},
    {0xD290, "Chad"},
    {0xD2A0, "Guinea-Bissau"},
    {0xD2B0, "Zaire"},
    {0xD2C0, "Cote d'Ivoire"},
    {0xD2D0, "Zanzibar"},
    {0xD2E0, "Zambia"},
    {0xD330, "Western Sahara"},
    {0xD340, "Cabinda"},
    {0xD350, "Rwanda"},
    {0xD360, "Lesotho"},
    {0xD380, "Seychelles"},
    {0xD3A0, "Mauritius"},
    {0xD3C0, "Sudan"},
    {0xE010, "Germany"},
    {0xE020, "Algeria"},
    {0xE030, "Andorra"},
    {0xE040, "Israel"},
    {0xE050, "Italy"},
    {0xE060, "Belgium"},
    {0xE070, "Russian Federation"},
    {0xE080, "Azores (Portugal)"},
    {0xE090, "Albania"},
    {0xE0A0, "Austria"},
    {0xE0B0, "Hungary"},
    {0xE0C0, "Malta"},
    {0xE0D0, "Germany"},
    {0xE0E0, "Canaries"},
    {0xE0F0, "Egypt"},
    {0xE110, "Greece"},
    {0xE120, "Cyprus"},
    {0xE130, "San Marino"},
    {0xE140, "Switzerland"},
    {0xE150, "Jordan"},
    {0xE160, "Finland"},
    {0xE170, "Luxembourg"},
    {0xE180, "Bulgaria"},
    {0xE190, "Denmark"},
    {0xE1A0, "Gibraltar"},
    {0xE1B0, "Iraq"},
    {0xE1C0, "United Kingdom"},
    {0xE1D0, "Libya"},
    {0xE1E0, "Roumania"},
    {0xE1F0, "France"},
    {0xE210, "Marocco"},
    {0xE220, "Czech Republic"},
    {0xE230, "Poland"},
    {0xE240, "Vatican"},
    {0xE250, "Slovak Republic"},
    {0xE260, "Syria"},
    {0xE270, "Tunisia"},
    {0xE280, "Madeira"},
    {0xE290, "Liechtenstein"},
    {0xE2A0, "Iceland"},
    {0xE2B0, "Monaco"},
    {0xE2C0, "Lithuania"},
    {0xE2D0, "Serbia"},
    {0xE2E0, "Spain"},
    {0xE2F0, "Norway"},
    {0xE310, "Montenegro"},
    {0xE320, "Ireland"},
    {0xE330, "Turkey"},
    {0xE350, "Tajikistan"},
    {0xE380, "Netherlands"},
    {0xE390, "Latvia"},
    {0xE3A0, "Lebanon"},
    {0xE3B0, "Azerbaijan"},
    {0xE3C0, "Croatia"},
    {0xE3D0, "Kazakhstan"},
    {0xE3E0, "Sweden"},
    {0xE3F0, "Belarus"},
    {0xE410, "Moldova"},
    {0xE420, "Estonia"},
    {0xE430, "Macedonia"},
    {0xE460, "Ukraine"},
    {0xE480, "Portugal"},
    {0xE490, "Slovenia"},
    {0xE4A0, "Armenia"},
    {0xE4B0, "Uzbekistan"},
    {0xE4C0, "Georgia"},
    {0xE4E0, "Turkmenistan"},
    {0xE4F0, "Bosnia i Hercegovina"},
    {0xF010, "Capital Territory"},
    {0xF020, "New South Wales"},
    {0xF030, "Victoria"},
    {0xF040, "Queensland"},
    {0xF050, "South Australia"},
    {0xF060, "Western Australia"},
    {0xF070, "Tasmania"},
    {0xF080, "Northern Territory"},
    {0xF090, "Saudi Arabia"},
    {0xF0A0, "Afganistan"},
    {0xF0B0, "Myanmar (Burma)"},
    {0xF0C0, "China"},
    {0xF0D0, "Korea (North)"},
    {0xF0E0, "Bahrain"},
    {0xF0F0, "Malaysia"},
    {0xF110, "Kiribati"},
    {0xF120, "Bhutan"},
    {0xF130, "Bangladesh"},
    {0xF140, "Pakistan"},
    {0xF150, "Fiji"},
    {0xF160, "Oman"},
    {0xF170, "Nauru"},
    {0xF180, "Iran"},
    {0xF190, "New Zealand"},
    {0xF1A0, "Solomon Islands"},
    {0xF1B0, "Iraq"},
    {0xF1C0, "Sri Lanka"},
    {0xF1D0, "Taiwan"},
    {0xF1E0, "Korea (South)"},
    {0xF1F0, "Hong Kong"},
    {0xF210, "Kuwait"},
    {0xF220, "Qatar"},
    {0xF230, "Cambodia"},
    {0xF240, "Western Samoa"},
    {0xF250, "India"},
    {0xF260, "Macau"},
    {0xF270, "Vietnam"},
    {0xF280, "Philippines"},
    {0xF290, "Japan"},
    {0xF2A0, "Singapore"},
    {0xF2B0, "Maldives"},
    {0xF2C0, "Indonesia"},
    {0xF2D0, "United Arab Emirates"},
    {0xF2E0, "Nepal"},
    {0xF2F0, "Vanuatu"},
    {0xF310, "Laos"},
    {0xF320, "Thailand"},
    {0xF330, "Tonga"},
    {0xF390, "Papua New Guinea"},
    {0xF3B0, "Yemen"},
    {0xF3E0, "Micronesia"},
    {0xF3F0, "Mongolia"},
};

} // namespace

QString languageName(int code)
{
    const int index = code & 0xFF;
    return index < static_cast<int>(std::size(kLanguages)) ? QString::fromLatin1(kLanguages[index]) : QString();
}

QString programmeTypeName(int code)
{
    const int index = code & 0xFF;
    return index < static_cast<int>(std::size(kProgrammeTypes)) ? QString::fromLatin1(kProgrammeTypes[index])
                                                                : QString();
}

QString countryName(quint16 countryId)
{
    const auto row = std::lower_bound(std::begin(kCountries), std::end(kCountries), countryId,
                                      [](const CountryRow& entry, quint16 id) { return entry.id < id; });
    return row != std::end(kCountries) && row->id == countryId ? QString::fromLatin1(row->name) : QString();
}

const char* ficDecoderErrorText(int status)
{
    switch (status) {
    case 1:
        return "FIB splitter";
    case 2:
        return "unknown FIG type";
    case 4:
        return "unknown FIG extension";
    case 8:
        return "faulty FIG length";
    case 16:
        return "too many items in FIG";
    case 32:
        return "too many subitems in FIG";
    case 64:
        return "FIG contains no valid data";
    default:
        return "no error";
    }
}

const char* packetDecoderErrorText(const int& status)
{
    switch (status) {
    case 1:
        return "internal error";
    case 2:
        return "missing ressource: not enough memory, no pm decoder handle";
    case 3:
        return "no callback funtion defined: decoded data will be discarded";
    case 4:
        return "this msc datagroup will be discarded";
    default:
        return "no error";
    }
}

const char* dabErrorText(int status)
{
    switch (status) {
    case 1:
        return "unspecified error";
    case 2:
        return "at least one parameter has wrong format or value";
    default:
        return "no error";
    }
}

} // namespace ZTV
