/*
 * Names the text keys of the inventory password messages in one place, so callers ask by method
 * instead of by string. Each message method takes the language and inherits the fallbacks of
 * LedgioLocalizations::t(), so a key that no table holds is shown in full.
 */
#include "l10n/inventory_password_texts.h"

#include "l10n/app_localizations.h"

namespace ledgio {

QString InventoryPasswordTexts::lockUnreadable(const QString& lang)
{
    return LedgioLocalizations::t(lang, QStringLiteral("inventory_password.lock_unreadable"));
}

QString InventoryPasswordTexts::passwordNotStored(const QString& lang)
{
    return LedgioLocalizations::t(lang, QStringLiteral("inventory_password.password_not_stored"));
}

QString InventoryPasswordTexts::protectionNotSwitchedOn(const QString& lang)
{
    return LedgioLocalizations::t(lang, QStringLiteral("inventory_password.protection_not_on"));
}

QString InventoryPasswordTexts::protectionNotSwitchedOff(const QString& lang)
{
    return LedgioLocalizations::t(lang, QStringLiteral("inventory_password.protection_not_off"));
}

QString InventoryPasswordTexts::phoneNotStored(const QString& lang)
{
    return LedgioLocalizations::t(lang, QStringLiteral("inventory_password.phone_not_stored"));
}

QString InventoryPasswordTexts::phoneCodeNotStored(const QString& lang)
{
    return LedgioLocalizations::t(lang, QStringLiteral("inventory_password.phone_code_not_stored"));
}

QString InventoryPasswordTexts::resetNotStored(const QString& lang)
{
    return LedgioLocalizations::t(lang, QStringLiteral("inventory_password.reset_not_stored"));
}

QString InventoryPasswordTexts::mustWait(const QString& lang, int seconds)
{
    // The text is looked up first and filled afterwards, so each translation can put {seconds}
    // where its grammar needs it; 30 goes in as "30". A text without the placeholder comes back
    // unchanged.
    return LedgioLocalizations::fill(LedgioLocalizations::t(lang, QStringLiteral("inventory_password.must_wait")),
                                     {{QStringLiteral("{seconds}"), QString::number(seconds)}});
}

QString InventoryPasswordTexts::supportContactLines()
{
    // Takes no language: the labels are Arabic in every look-up language, one contact per line,
    // with no line break after the last.
    return QStringLiteral("واتساب: ") + QString::fromUtf8(kSupportWhatsApp) + QLatin1Char('\n')
           + QStringLiteral("إيميل: ") + QString::fromUtf8(kSupportEmail);
}

}  // namespace ledgio
