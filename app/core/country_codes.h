#pragma once

#include <QList>
#include <QString>

namespace ledgio {

// A telephone country code with its Arabic name and its flag.
struct CountryCode
{
    QString code;
    QString name;
    QString flag;
};

// The fixed lists of country codes offered for the recovery phone.
class CountryCodes
{
public:
    // The recovery wizard's list, Saudi Arabia first.
    static const QList<CountryCode>& recovery();
    // The settings sheet's list, Mauritania first.
    static const QList<CountryCode>& settings();
    // The flag of `code` in that list, or the globe for a code it lacks.
    static QString flagOf(const QList<CountryCode>& list, const QString& code);
    static constexpr char kGlobe[] = "🌍";
};

}  // namespace ledgio
