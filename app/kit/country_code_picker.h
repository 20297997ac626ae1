#pragma once

#include "core/country_codes.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace ledgio {

// A list of country codes, each row with its flag, its Arabic name and the
// code; a click on a row chooses it and closes the list.
class CountryCodePicker
{
public:
    // The chosen code, or nothing when the list was closed without a choice.
    static QCoro::Task<std::optional<QString>> pick(QWidget* parent, const QString& lang,
                                                    QList<CountryCode> codes);
    static constexpr char kObjectName[] = "countryCodePicker";
};

}  // namespace ledgio
