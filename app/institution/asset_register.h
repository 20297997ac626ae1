#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "institution/derived_values.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ledgio {

// The rules of the institution's fixed assets: what the asset dialog
// stores, and the figures of the whole register.
class AssetRegister
{
public:
    // What the asset dialog hands over when it saves.
    struct Form
    {
        QString name;              // as typed; must hold at least one character
        QString category;          // one of categories()
        double cost = 0.0;         // may be 0 or below
        int usefulLifeYears = 1;   // may be 0 or below: no depreciation
        DateTime purchaseDate;
    };

    // "furniture", "equipment", "vehicle", "electronics", "other".
    static const QStringList& categories();
    static QString defaultCategory() { return QStringLiteral("equipment"); }
    // The stored category; "other" when missing or not one of the five.
    static QString categoryOf(const Record& asset);
    static QString categoryLabelKey(const Record& asset);  // "asset_cat_" + category
    static QString categoryGlyph(const QString& category);

    // A typed cost; nothing when it is blank or no amount (words, "inf",
    // 10^12 and more), which the dialog refuses with its reason. Below zero
    // is kept as typed.
    static std::optional<double> readCost(const QString& text);
    // A typed useful life in whole years; nothing when it is not a whole
    // number ("2.5", blank, words). Zero and below are kept.
    static std::optional<int> readLife(const QString& text);
    // The fields of the dialog for an edit ("10000.0", "5"), or for a new
    // asset ("", "5").
    static QString costFieldText(const Record* asset);
    static QString lifeFieldText(const Record* asset);
    // The purchase date the dialog starts with: the stored one, else `now`.
    static DateTime purchaseDateOf(const Record* asset, const DateTime& now);

    // The asset the dialog stores: "name", "category", "cost",
    // "usefulLifeYears", "purchaseDate", then the edited asset's "id".
    static Record make(const Form& form, const Record* edited = nullptr);

    // The four figures summed over every asset.
    static AssetValues totals(const RecordList& assets, const DateTime& now);
};

}  // namespace ledgio
