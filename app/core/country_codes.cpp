/*
 * Builds two fixed lists of dialling codes around one shared block of fifteen countries, with
 * three further entries placed differently in each, and finds a flag by its code.
 */
#include "core/country_codes.h"

namespace ledgio {

namespace {
CountryCode entry(const char* code, const char* name, const char* flag)
{
    return {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(flag)};
}

QList<CountryCode> gulfAndArabCountries()
{
    return {entry("+966", "السعودية", "🇸🇦"), entry("+971", "الإمارات", "🇦🇪"), entry("+965", "الكويت", "🇰🇼"),
            entry("+974", "قطر", "🇶🇦"),      entry("+973", "البحرين", "🇧🇭"), entry("+968", "عُمان", "🇴🇲"),
            entry("+20", "مصر", "🇪🇬"),       entry("+962", "الأردن", "🇯🇴"),  entry("+964", "العراق", "🇮🇶"),
            entry("+249", "السودان", "🇸🇩"),  entry("+967", "اليمن", "🇾🇪"),   entry("+213", "الجزائر", "🇩🇿"),
            entry("+212", "المغرب", "🇲🇦"),   entry("+216", "تونس", "🇹🇳"),    entry("+218", "ليبيا", "🇱🇾")};
}
}  // namespace

const QList<CountryCode>& CountryCodes::recovery()
{
    // Built on the first call, which C++ guards against several threads arriving at once; later
    // calls return the same list, so the reference stays good until the program exits.
    static const QList<CountryCode> list = [] {
        QList<CountryCode> codes = gulfAndArabCountries();
        codes << entry("+222", "موريتانيا", "🇲🇷") << entry("+961", "لبنان", "🇱🇧") << entry("+963", "سوريا", "🇸🇾");
        return codes;
    }();
    return list;
}

const QList<CountryCode>& CountryCodes::settings()
{
    static const QList<CountryCode> list = [] {
        QList<CountryCode> codes{entry("+222", "موريتانيا", "🇲🇷")};
        codes << gulfAndArabCountries();
        codes << entry("+961", "لبنان", "🇱🇧") << entry("+963", "سوريا", "🇸🇾");
        return codes;
    }();
    return list;
}

QString CountryCodes::flagOf(const QList<CountryCode>& list, const QString& code)
{
    // The whole text must match, plus sign included: "+20" finds Egypt, "20" gets the globe.
    for (const CountryCode& country : list) {
        if (country.code == code)
            return country.flag;
    }
    return QString::fromUtf8(kGlobe);
}

}  // namespace ledgio
