/*
 * Holds the fixed lists offered at the first run and picks the account type selected at first.
 * Each list is built on its first call and handed out by const reference, so callers share one
 * copy.
 */
#include "shell/first_run_options.h"
#include "kit/theme.h"

namespace ledgio {

const QList<FirstRunOptions::Language>& FirstRunOptions::languages()
{
    static const QList<Language> list{
        {QStringLiteral("ar"), QStringLiteral("العربية"), QStringLiteral("🇸🇦")},
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("🇬🇧")},
        {QStringLiteral("fr"), QStringLiteral("Français"), QStringLiteral("🇫🇷")},
    };
    return list;
}

const QList<FirstRunOptions::Currency>& FirstRunOptions::currencies()
{
    // Qt reads these plain literals as UTF-8, so the file has to stay in that encoding.
    static const QList<Currency> list{
        {"USD", "$", "🇺🇸"},
        {"SAR", "ر.س", "🇸🇦"},
        {"AED", "د.إ", "🇦🇪"},
        {"MRU", "أ.م", "🇲🇷"},
        {"EGP", "ج.م", "🇪🇬"},
        {"DZD", "د.ج", "🇩🇿"},
        {"MAD", "د.م", "🇲🇦"},
        {"TND", "د.ت", "🇹🇳"},
        {"EUR", "€", "🇪🇺"},
        {"GBP", "£", "🇬🇧"},
        {"QAR", "ر.ق", "🇶🇦"},
        {"KWD", "د.ك", "🇰🇼"},
    };
    return list;
}

const QList<FirstRunOptions::AccountType>& FirstRunOptions::accountTypes()
{
    // The accents are taken once, at the first call, and keep those colours afterwards.
    static const QList<AccountType> list{
        {QStringLiteral("personal"), QStringLiteral("👤"), LedgioTheme::colour(ColourRole::Blue, false)},
        {QStringLiteral("merchant"), QStringLiteral("🏪"), LedgioTheme::colour(ColourRole::Success, false)},
        {QStringLiteral("institution"), QStringLiteral("🏢"), LedgioTheme::colour(ColourRole::Primary, false)},
    };
    return list;
}

QString FirstRunOptions::initialAccountType(const QString& lastAccountType)
{
    // An empty string gives "personal"; "merchant" comes back as "merchant".
    return lastAccountType.isEmpty() ? QStringLiteral("personal") : lastAccountType;
}

}  // namespace ledgio
