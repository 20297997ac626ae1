/*
 * Fits the shared party list to suppliers by giving it the texts, the model, the three money
 * cards, the page of a row and the wording of a deletion. The cards read the summary kept by the
 * model, while the page and the deletion text work on the supplier's own record.
 */
#include "merchant/screens/suppliers_screen.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "merchant/supplier_list_model.h"
#include "merchant/supplier_record.h"
#include "core/app_state.h"
#include "merchant/screens/supplier_detail_screen.h"
#include "kit/glyph_icon.h"
#include "core/number_text.h"

namespace ledgio {

SuppliersScreen::SuppliersScreen(AppState& state, RecordList& suppliers, std::function<void()> onSave,
                                 QString currency, QWidget* parent)
    : PartyListScreen(state, suppliers, std::move(onSave), std::move(currency),
                      Setup{"suppliersScreen", "suppliers", "add_supplier", "addSupplierButton", "supplierRows",
                            "no_suppliers", &SupplierRecord::make},
                      parent)
{
    // The parameter was moved into the base above, so the currency is read back through
    // this->currency(); a bare currency would name the emptied parameter.
    m_model = new SupplierListModel(suppliers, state.language(), this->currency(), this);
    build(m_model, m_model);
}

QList<DesktopKpi> SuppliersScreen::cards() const
{
    // Summed when the model last read its rows, so a changed list needs a reload first.
    const auto& summary = m_model->summary();
    return {
        {LedgioLocalizations::t(language(), QStringLiteral("total_debts")), shownMoney(summary.totalDebts, currency()), GlyphIcon::make(QStringLiteral("↑"), LedgioTheme::colour(ColourRole::DangerText)), ColourRole::DangerText, {}},
        {LedgioLocalizations::t(language(), QStringLiteral("total_paid")), shownMoney(summary.totalPaid, currency()), GlyphIcon::make(QStringLiteral("✓"), LedgioTheme::colour(ColourRole::SuccessText)), ColourRole::SuccessText, {}},
        {LedgioLocalizations::t(language(), QStringLiteral("remaining")), shownMoney(summary.remaining, currency()), GlyphIcon::make(QStringLiteral("⌛"), LedgioTheme::colour(ColourRole::WarningText)), ColourRole::WarningText, {}},
    };
}

QWidget* SuppliersScreen::detailsPage(Record& supplier, std::function<void()> onChanged)
{
    return new SupplierDetailScreen(state(), supplier, currency(), std::move(onChanged));
}

QString SuppliersScreen::deleteDetail(const Record& supplier) const
{
    // The debt goes in with its sign turned: 300 owed to the supplier is passed as -300.
    return debtDetail(supplier, "party.delete_supplier", -SupplierRecord::debtOf(supplier));
}

}  // namespace ledgio
