#include "l10n/inventory_password_texts.h"

#include "l10n/app_localizations.h"

namespace ledgio {

QString InventoryPasswordTexts::lockUnreadable(const QString& lang)
{
    return pickByLanguage(lang, QStringLiteral("تعذّرت قراءة قفل المخزون، لذلك لم يُنفَّذ الإجراء. حاول مرة أخرى."),
                          QStringLiteral("The inventory lock could not be read, so the action was not done. Please try again."),
                          QStringLiteral("Le verrou de l'inventaire n'a pas pu être lu : l'action n'a pas été faite. Réessayez."));
}

QString InventoryPasswordTexts::passwordNotStored(const QString& lang)
{
    return pickByLanguage(lang, QStringLiteral("تعذّر حفظ كلمة السر. لم يتغير شيء."),
                          QStringLiteral("The password could not be saved. Nothing was changed."),
                          QStringLiteral("Le mot de passe n'a pas pu être enregistré. Rien n'a changé."));
}

QString InventoryPasswordTexts::protectionNotSwitchedOn(const QString& lang)
{
    return pickByLanguage(lang, QStringLiteral("تم حفظ كلمة السر، لكن تعذّر تفعيل حماية المخزون."),
                          QStringLiteral("The password was saved, but the inventory protection could not be switched on."),
                          QStringLiteral("Le mot de passe a été enregistré, mais la protection n'a pas pu être activée."));
}

QString InventoryPasswordTexts::protectionNotSwitchedOff(const QString& lang)
{
    return pickByLanguage(lang, QStringLiteral("تعذّر إيقاف حماية المخزون. لم يتغير شيء."),
                          QStringLiteral("The inventory protection could not be switched off. Nothing was changed."),
                          QStringLiteral("La protection de l'inventaire n'a pas pu être désactivée. Rien n'a changé."));
}

QString InventoryPasswordTexts::phoneNotStored(const QString& lang)
{
    return pickByLanguage(lang, QStringLiteral("تعذّر حفظ رقم الهاتف. لم يتغير رقم الهاتف."),
                          QStringLiteral("The phone number could not be saved. The phone number was not changed."),
                          QStringLiteral("Le numéro n'a pas pu être enregistré. Il n'a pas changé."));
}

QString InventoryPasswordTexts::phoneCodeNotStored(const QString& lang)
{
    return pickByLanguage(lang, QStringLiteral("تم حفظ رقم الهاتف، لكن تعذّر حفظ رمز الدولة."),
                          QStringLiteral("The phone number was saved, but its country code could not be."),
                          QStringLiteral("Le numéro a été enregistré, mais pas son indicatif."));
}

QString InventoryPasswordTexts::resetNotStored(const QString& lang)
{
    return pickByLanguage(lang, QStringLiteral("أعاد الدعم الفني تعيين كلمة سر المخزون، لكن تعذّر حفظ ذلك على هذا الجهاز. أعد فتح المنتجات للمحاولة مجدداً."),
                          QStringLiteral("Support has reset your inventory password, but this computer could not store it. Open the products again to retry."),
                          QStringLiteral("Le support a réinitialisé votre mot de passe, mais cet ordinateur n'a pas pu l'enregistrer. Rouvrez les produits pour réessayer."));
}

QString InventoryPasswordTexts::mustWait(const QString& lang, int seconds)
{
    const QString n = QString::number(seconds);
    return pickByLanguage(lang, QStringLiteral("محاولات خاطئة كثيرة. حاول مجدداً بعد %1 ثانية.").arg(n),
                          QStringLiteral("Too many wrong entries. Try again in %1 seconds.").arg(n),
                          QStringLiteral("Trop d'essais erronés. Réessayez dans %1 secondes.").arg(n));
}

QString InventoryPasswordTexts::supportContactLines()
{
    return QStringLiteral("واتساب: ") + QString::fromUtf8(kSupportWhatsApp) + QLatin1Char('\n')
           + QStringLiteral("إيميل: ") + QString::fromUtf8(kSupportEmail);
}

}  // namespace ledgio
