#include "shell/first_run_options.h"
#include "kit/theme.h"

namespace ledgio {

QString FirstRunOptions::Currency::name(const QString& language) const
{
    if (language == QLatin1String("ar"))
        return nameAr;
    if (language == QLatin1String("fr"))
        return nameFr;
    return nameEn;
}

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
    static const QList<Currency> list{
        {"USD", "$", "🇺🇸", "دولار أمريكي", "US Dollar", "Dollar américain"},
        {"SAR", "ر.س", "🇸🇦", "ريال سعودي", "Saudi Riyal", "Riyal saoudien"},
        {"AED", "د.إ", "🇦🇪", "درهم إماراتي", "UAE Dirham", "Dirham émirati"},
        {"MRU", "أ.م", "🇲🇷", "أوقية موريتانية", "Mauritanian Ouguiya", "Ouguiya mauritanienne"},
        {"EGP", "ج.م", "🇪🇬", "جنيه مصري", "Egyptian Pound", "Livre égyptienne"},
        {"DZD", "د.ج", "🇩🇿", "دينار جزائري", "Algerian Dinar", "Dinar algérien"},
        {"MAD", "د.م", "🇲🇦", "درهم مغربي", "Moroccan Dirham", "Dirham marocain"},
        {"TND", "د.ت", "🇹🇳", "دينار تونسي", "Tunisian Dinar", "Dinar tunisien"},
        {"EUR", "€", "🇪🇺", "يورو", "Euro", "Euro"},
        {"GBP", "£", "🇬🇧", "جنيه إسترليني", "British Pound", "Livre sterling"},
        {"QAR", "ر.ق", "🇶🇦", "ريال قطري", "Qatari Riyal", "Riyal qatari"},
        {"KWD", "د.ك", "🇰🇼", "دينار كويتي", "Kuwaiti Dinar", "Dinar koweïtien"},
    };
    return list;
}

const QList<FirstRunOptions::AccountType>& FirstRunOptions::accountTypes()
{
    static const QList<AccountType> list{
        {QStringLiteral("personal"), QStringLiteral("👤"), QColor(33, 150, 243)},
        {QStringLiteral("merchant"), QStringLiteral("🏪"), QColor(LedgioTheme::kGreen)},
        {QStringLiteral("institution"), QStringLiteral("🏢"), QColor(LedgioTheme::kTeal)},
    };
    return list;
}

FirstRunOptions::CurrencyTexts FirstRunOptions::currencyTexts(const QString& language)
{
    if (language == QLatin1String("fr"))
        return {QStringLiteral("Choisissez votre devise"), QStringLiteral("Select your currency"), QStringLiteral("Suivant")};
    if (language == QLatin1String("en"))
        return {QStringLiteral("Select your currency"), QStringLiteral("اختر عملتك"), QStringLiteral("Next")};
    return {QStringLiteral("اختر عملتك"), QStringLiteral("Select your currency"), QStringLiteral("التالي")};
}

QString FirstRunOptions::initialAccountType(const QString& lastAccountType)
{
    return lastAccountType.isEmpty() ? QStringLiteral("personal") : lastAccountType;
}

}  // namespace ledgio
