// Locales: the language table and the resolution of the default LCIDs from the environment.
#include "platform/com/Locale.h"

#include <array>
#include <cstdlib>

namespace platform::com {

namespace {

// The order matters: the first entry of a primary language is its fallback.
constexpr std::array<LanguageInfo, 21> languageTable{{
    {0x0409, "en_US", "ENU"}, {0x0809, "en_GB", "ENG"}, {0x0C09, "en_AU", "ENA"}, {0x1009, "en_CA", "ENC"},
    {0x0421, "id_ID", "IND"}, {0x0407, "de_DE", "DEU"}, {0x040C, "fr_FR", "FRA"}, {0x0C0A, "es_ES", "ESN"},
    {0x0410, "it_IT", "ITA"}, {0x0411, "ja_JP", "JPN"}, {0x0412, "ko_KR", "KOR"}, {0x0804, "zh_CN", "CHS"},
    {0x0404, "zh_TW", "CHT"}, {0x0416, "pt_BR", "PTB"}, {0x0413, "nl_NL", "NLD"}, {0x041D, "sv_SE", "SVE"},
    {0x0414, "nb_NO", "NOR"}, {0x0406, "da_DK", "DAN"}, {0x040B, "fi_FI", "FIN"}, {0x0419, "ru_RU", "RUS"},
    {0x0415, "pl_PL", "PLK"},
}};

// Folds ASCII letters only and ignores the C locale, so matching does not depend on the process's
// own language setting.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The first non-empty variable wins, LC_ALL before LANG. The view points into the environment's
// own storage, so it must be used before the environment is changed.
std::string_view environmentLocale()
{
    // POSIX treats a variable set to the empty string as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

}  // namespace

// Tries the full name, then the language alone: "de_AT.UTF-8" is cut to "de_AT", has no entry, and
// "de" then finds de_DE, 0x0407.
LCID lcidFromLocaleName(std::string_view name)
{
    // Codeset and modifier do not change the language.
    name = name.substr(0, name.find_first_of(".@"));
    // The exact pass must finish first, or "en_GB" would stop at en_US.
    for (const LanguageInfo& info : languageTable) {
        if (equalNoCase(info.iso, name)) {
            return info.lcid;
        }
    }
    // Without an underscore find gives npos and the whole name is the language, so "fr" works too.
    const std::string_view language = name.substr(0, name.find('_'));
    if (language.size() >= 2) {
        for (const LanguageInfo& info : languageTable) {
            if (equalNoCase(info.iso.substr(0, info.iso.find('_')), language)) {
                return info.lcid;
            }
        }
    }
    // Reached for an empty name, "C" and languages the table lacks.
    return fallbackLcid;
}

// The environment is read anew on each call for a default; other LCIDs return unchanged, even when
// not in the table.
LCID resolveLcid(LCID lcid)
{
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT) {
        return lcidFromLocaleName(environmentLocale());
    }
    return lcid;
}

std::span<const LanguageInfo> languages()
{
    return languageTable;
}

// Compares language identifiers only, so a sort order in the LCID does not matter. The result
// points into the constant table.
const LanguageInfo* findLanguage(LCID lcid)
{
    const LANGID wanted = LANGIDFROMLCID(lcid);
    for (const LanguageInfo& info : languageTable) {
        if (LANGIDFROMLCID(info.lcid) == wanted) {
            return &info;
        }
    }
    return nullptr;
}

const LanguageInfo* findLanguageOrFallback(LCID lcid)
{
    if (const LanguageInfo* exact = findLanguage(lcid)) {
        return exact;
    }
    const unsigned primary = PRIMARYLANGID(LANGIDFROMLCID(lcid));
    // A neutral language names no primary to match, so callers must expect null.
    if (primary == LANG_NEUTRAL) {
        return nullptr;
    }
    // 0x0C0C has primary language 0x0C and no entry, so it gets fr_FR.
    for (const LanguageInfo& info : languageTable) {
        if (PRIMARYLANGID(LANGIDFROMLCID(info.lcid)) == primary) {
            return &info;
        }
    }
    return nullptr;
}

const LanguageInfo* findLanguageByAbbreviation(std::string_view abbreviation)
{
    for (const LanguageInfo& info : languageTable) {
        if (equalNoCase(info.abbreviation, abbreviation)) {
            return &info;
        }
    }
    return nullptr;
}

}  // namespace platform::com
