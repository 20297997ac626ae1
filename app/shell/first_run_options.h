#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace ledgio {

// The fixed choices of the first-run screens.
struct FirstRunOptions
{
    struct Language
    {
        QString code;
        QString name;
        QString flag;
    };

    struct Currency
    {
        QString code;
        QString symbol;
        QString flag;  // its name is the text "currency.<code>"
    };

    struct AccountType
    {
        QString id;  // also the key of its label; "account_type_<id>_desc" is its description
        QString glyph;
        QColor accent;
    };

    // Arabic, English, French.
    static const QList<Language>& languages();
    // The twelve currencies, in the order shown.
    static const QList<Currency>& currencies();
    // Personal, merchant, institution.
    static const QList<AccountType>& accountTypes();

    // The type selected when the account-type screen opens: the last one
    // chosen, else "personal".
    static QString initialAccountType(const QString& lastAccountType);
};

}  // namespace ledgio
