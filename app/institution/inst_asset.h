#pragma once

#include "core/json.h"

#include <QString>

namespace ledgio {

// One fixed asset, an element of "assets". The list holder gives every
// record an "id", written after the five fields.
struct InstAsset
{
    QString name;
    QString category = QStringLiteral("equipment");  // furniture, equipment, vehicle, electronics, other
    double cost = 0.0;
    int usefulLifeYears = 1;   // whole years; a stored decimal is cut to its whole part
    QString purchaseDate;      // ISO date; "" reads as now
    QString id;

    static InstAsset fromMap(const Record& map);
    // "name", "category", "cost", "usefulLifeYears", "purchaseDate", then
    // "id" when there is one.
    Record toMap() const;
};

}  // namespace ledgio
