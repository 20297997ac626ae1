#pragma once

#include <QString>

namespace ledgio {

// Messages of the inventory password screens, from the shop's text table:
// store failures, the wait after wrong entries, and the support contact.
class InventoryPasswordTexts
{
public:
    static QString lockUnreadable(const QString& lang);
    static QString passwordNotStored(const QString& lang);
    static QString protectionNotSwitchedOn(const QString& lang);
    static QString protectionNotSwitchedOff(const QString& lang);
    static QString phoneNotStored(const QString& lang);
    static QString phoneCodeNotStored(const QString& lang);
    static QString resetNotStored(const QString& lang);
    static QString mustWait(const QString& lang, int seconds);

    // The two lines of the support contact, in Arabic in every language.
    static QString supportContactLines();
    static constexpr char kSupportWhatsApp[] = "+222 4545 0000";
    static constexpr char kSupportEmail[] = "support@ledgio.app";
};

}  // namespace ledgio
