/*
 * Answers a table's questions about asset records: text, glyph, colour and font per column, and
 * the headings. recount() reads the clock once into m_now and sums the register at that moment;
 * the annual and current cells are worked out from the same m_now, so rows and totals agree. A
 * role that a column has no answer for gets an empty QVariant.
 */
#include "institution/asset_list_model.h"

#include "core/number_text.h"
#include "institution/asset_register.h"
#include "institution/inst_fields.h"
#include "kit/row_roles.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QColor>
#include <QFont>

namespace ledgio {

AssetListModel::AssetListModel(const RecordList& assets, QString language, QString currency, QObject* parent)
    : RecordRowsModel(assets, ColumnCount, ActionsColumn, std::move(language), std::move(currency), parent)
{
    // Called from this body because a virtual call made in the base constructor would not yet
    // reach the overrides of this class.
    reload();
}

QColor AssetListModel::brown()
{
    return LedgioTheme::colour(ColourRole::Brown);
}

void AssetListModel::recount()
{
    // Set before the totals, which need it. Reading the clock in each cell instead would let a row
    // drift away from m_totals as time passes.
    m_now = Clock::now();
    m_totals = AssetRegister::totals(records(), m_now);
}

QVariant AssetListModel::cell(const Record& asset, int column, int role) const
{
    switch (column) {
    case NameColumn:
        if (role == Qt::DisplayRole)
            return withoutBidiControls(inst::text(asset, "name"));
        // Goes through categoryOf(), so a stored category such as "boat" counts as "other" and
        // shows 💼.
        if (role == RowRoles::Badge)
            return AssetRegister::categoryGlyph(AssetRegister::categoryOf(asset));
        if (role == RowRoles::BadgeColor)
            return brown();
        return {};
    case CategoryColumn:
        if (role == Qt::DisplayRole)
            return LedgioLocalizations::t(m_language, AssetRegister::categoryLabelKey(asset));
        if (role == Qt::ForegroundRole)
            return LedgioTheme::colour(ColourRole::MutedText);
        return {};
    case PurchaseDateColumn:
        if (role == Qt::DisplayRole)
            return inst::fmtDateOpt(inst::text(asset, "purchaseDate"));
        return {};
    case AnnualColumn:
        // Worked out from the record at each request; no figure is kept per row.
        if (role == Qt::DisplayRole)
            return shownMoney(assetValues(asset, m_now).annual, m_currency);
        return {};
    case CurrentColumn:
        if (role == Qt::DisplayRole)
            return shownMoney(assetValues(asset, m_now).current, m_currency);
        if (role == Qt::ForegroundRole)
            return brown();
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    // ActionsColumn lands here too: it has a heading but no cell data.
    default:
        return {};
    }
}

QVariant AssetListModel::heading(int section) const
{
    switch (section) {
    case NameColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("name"));
    case CategoryColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("category"));
    case PurchaseDateColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("purchase_date"));
    case AnnualColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("annual_depreciation"));
    case CurrentColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("current_value"));
    case ActionsColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("actions"));
    default:
        return QString();
    }
}

}  // namespace ledgio
