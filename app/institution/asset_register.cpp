/*
 * Holds the rules between the asset dialog, the stored record and the register's figures. Typed
 * text passes through readCost() and readLife() into a Form, which make() turns into a record;
 * costFieldText(), lifeFieldText() and purchaseDateOf() go the other way to fill the dialog. A
 * category outside the known list is treated as "other" both when read and when stored. The class
 * keeps no state besides the constant category list.
 */
#include "institution/asset_register.h"
#include "core/record_fields.h"

#include "core/number_text.h"
#include "institution/inst_asset.h"
#include "institution/inst_fields.h"

#include <limits>

namespace ledgio {

const QStringList& AssetRegister::categories()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QStringList all{QStringLiteral("furniture"), QStringLiteral("equipment"), QStringLiteral("vehicle"),
                                 QStringLiteral("electronics"), QStringLiteral("other")};
    return all;
}

QString AssetRegister::categoryOf(const Record& asset)
{
    const QString category = inst::text(asset, "category");
    return categories().contains(category) ? category : QStringLiteral("other");
}

QString AssetRegister::categoryLabelKey(const Record& asset)
{
    return QStringLiteral("asset_cat_") + categoryOf(asset);
}

QString AssetRegister::categoryGlyph(const QString& category)
{
    if (category == QLatin1String("vehicle"))
        return QStringLiteral("🚗");
    if (category == QLatin1String("furniture"))
        return QStringLiteral("🪑");
    if (category == QLatin1String("electronics"))
        return QStringLiteral("💻");
    if (category == QLatin1String("equipment"))
        return QStringLiteral("🔧");
    // "other" and any unknown text end here.
    return QStringLiteral("💼");
}

std::optional<double> AssetRegister::readCost(const QString& text)
{
    return readTypedNumber(text).value;
}

std::optional<int> AssetRegister::readLife(const QString& text)
{
    const TypedWholeNumber typed = readTypedWholeNumber(text);
    // The range is checked before the cast, which would otherwise change the value: 3000000000 is
    // a whole number but above 2147483647, so it gives nothing.
    if (!typed.value || *typed.value > std::numeric_limits<int>::max()
        || *typed.value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(*typed.value);
}

QString AssetRegister::costFieldText(const Record* asset)
{
    // An asset whose cost cannot be read gives an empty field, the same as a new asset, and not a
    // made-up 0.
    const std::optional<double> cost = asset ? readNumberField(*asset, "cost").optional() : std::nullopt;
    return cost ? editableNumber(*cost) : QString();
}

QString AssetRegister::lifeFieldText(const Record* asset)
{
    if (!asset)
        return QStringLiteral("5");
    // Read through InstAsset, so the field shows the life the record type makes of the stored
    // value.
    return QString::number(InstAsset::fromMap(*asset).usefulLifeYears);
}

DateTime AssetRegister::purchaseDateOf(const Record* asset, const DateTime& now)
{
    if (!asset)
        return now;
    return dateOf(*asset, "purchaseDate").value_or(now);
}

Record AssetRegister::make(const Form& form, const Record* edited)
{
    InstAsset asset;
    asset.name = form.name;
    asset.category = categories().contains(form.category) ? form.category : QStringLiteral("other");
    asset.cost = form.cost;
    asset.usefulLifeYears = form.usefulLifeYears;
    asset.purchaseDate = toQString(form.purchaseDate.toIso());
    // Of the edited record only the id is carried over; everything else comes from the form, so
    // other keys it held are not copied.
    if (edited)
        asset.id = inst::text(*edited, "id");
    return asset.toMap();
}

AssetValues AssetRegister::totals(const RecordList& assets, const DateTime& now)
{
    // Each figure has its own sum over the rows. The total current value is therefore the sum of
    // the rows' current values, not total cost less total depreciation.
    CentSum accumulated;
    CentSum annual;
    CentSum cost;
    CentSum current;
    for (const Record& asset : assets) {
        const AssetValues values = assetValues(asset, now);
        accumulated.add(values.accumulated);
        annual.add(values.annual);
        cost.add(values.cost);
        current.add(values.current);
    }
    AssetValues sum;
    sum.accumulated = accumulated.value();
    sum.annual = annual.value();
    sum.cost = cost.value();
    sum.current = current.value();
    return sum;
}

}  // namespace ledgio
