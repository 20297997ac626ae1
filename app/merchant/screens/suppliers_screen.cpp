#include "merchant/screens/suppliers_screen.h"

#include "l10n/app_localizations.h"
#include "merchant/supplier_list_model.h"
#include "merchant/supplier_record.h"
#include "core/app_state.h"
#include "merchant/screens/supplier_detail_screen.h"
#include "kit/glyph_icon.h"
#include "core/number_text.h"

namespace ledgio {

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xC6, 0x28, 0x28);
const QColor kOrange(0xEF, 0x6C, 0x00);

}  // namespace

SuppliersScreen::SuppliersScreen(AppState& state, RecordList& suppliers, std::function<void()> onSave,
                                 QString currency, QWidget* parent)
    : PartyListScreen(state, suppliers, std::move(onSave), std::move(currency),
                      Setup{"suppliersScreen", "suppliers", "add_supplier", "addSupplierButton", "supplierRows",
                            "no_suppliers", &SupplierRecord::make},
                      parent)
{
    m_model = new SupplierListModel(suppliers, state.language(), this->currency(), this);
    build(m_model, m_model);
}

QList<DesktopKpi> SuppliersScreen::cards() const
{
    const auto& summary = m_model->summary();
    return {
            {LedgioLocalizations::t(language(), QStringLiteral("total_debts")),
             formatMoney(summary.totalDebts, 0, currency()),
             GlyphIcon::make(QStringLiteral("↑"), kRed),
             kRed,
             {}},
            {LedgioLocalizations::t(language(), QStringLiteral("total_paid")),
             formatMoney(summary.totalPaid, 0, currency()),
             GlyphIcon::make(QStringLiteral("✓"), kGreen),
             kGreen,
             {}},
            {LedgioLocalizations::t(language(), QStringLiteral("remaining")),
             formatMoney(summary.remaining, 0, currency()),
             GlyphIcon::make(QStringLiteral("⌛"), kOrange),
             kOrange,
             {}},
    };
}

QWidget* SuppliersScreen::detailsPage(Record& supplier, std::function<void()> onChanged)
{
    return new SupplierDetailScreen(state(), supplier, currency(), std::move(onChanged));
}

}  // namespace ledgio
