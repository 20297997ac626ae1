/*
 * Fills the shared party list page with what is particular to customers. Two models are stacked:
 * one over the customer records, and a filter over that one, which takes the search text and the
 * chosen chip. Either input changes the filter and then calls refresh(). The cards and the overdue
 * count are read from the lower model, not from the filter.
 */
#include "l10n/app_localizations.h"
#include "merchant/screens/customers_screen.h"
#include "kit/keyboard_habits.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "merchant/customer_list_model.h"
#include "core/app_state.h"
#include "merchant/screens/customer_detail_screen.h"
#include "kit/glyph_icon.h"
#include "core/number_text.h"

#include "kit/choice_button.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ledgio {

namespace {


// The order here is the order of the chips on screen, and an index into this list is also the
// index of the matching button in m_chipButtons.
const QList<CustomerRecord::Filter> kFilters = {CustomerRecord::Filter::All, CustomerRecord::Filter::OwesMe,
                                                CustomerRecord::Filter::IOwe, CustomerRecord::Filter::Overdue};

QString chipStyle()
{
    return LedgioTheme::outlineChipSheet();
}

}  // namespace

CustomersScreen::CustomersScreen(AppState& state, RecordList& customers, std::function<void()> onSave,
                                 QString currency, QWidget* parent)
    : PartyListScreen(state, customers, std::move(onSave), std::move(currency),
                      Setup{"customersScreen", "customers", "add_customer", "addCustomerButton", "customerRows",
                            "no_customers", &CustomerRecord::make},
                      parent)
{
    // The parameter was moved into the base class before this body runs and it hides the method of
    // the same name, so the currency is read back through this->.
    m_model = new CustomerListModel(customers, state.language(), this->currency(), this);
    m_filter = new CustomerFilterModel(m_model, this);
    // Both models must exist before this call. It leads to addControls(), which creates m_search
    // for the lines below; the base constructor could not do that, since overrides of this class
    // are not reached while the base is being built.
    build(m_model, m_filter);
    view()->setWordWrap(false);
    // The rows under the search are reached from it by Down.
    KeyboardHabits::leadToResults(m_search, view());
}

// Returns the controls in their order on the page: the search field, then the chips as kFilters
// lists them.
QList<QWidget*> CustomersScreen::addControls(QVBoxLayout* content)
{
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(LedgioLocalizations::t(language(), QStringLiteral("search")));
    m_search->setAccessibleName(LedgioLocalizations::t(language(), QStringLiteral("search")));
    // This creates the inner tool button, so it must come before the loop that looks for it;
    // without it the loop would find nothing to name.
    m_search->setClearButtonEnabled(true);
    // The field's own clear button, named for screen readers.
    for (auto* clear : m_search->findChildren<QToolButton*>()) {
        clear->setAccessibleName(LedgioLocalizations::t(state().language(), QStringLiteral("search.clear")));
        clear->setToolTip(clear->accessibleName());
    }
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& typed) {
        // The filter is changed before refresh(), so that the page is redrawn from the new set of
        // rows.
        m_filter->setSearchText(typed);
        refresh();
    });
    content->addWidget(m_search);

    auto* chipRow = new QHBoxLayout();
    chipRow->setSpacing(8);
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(true);
    for (const CustomerRecord::Filter filter : kFilters) {
        auto* chip = new ChoiceButton(this);
        chip->setObjectName(QStringLiteral("chip_") + CustomerRecord::keyOf(filter));
        LedgioTheme::setSheet(chip, chipStyle());
        chip->setChecked(filter == CustomerRecord::Filter::All);
        m_chips->addButton(chip);
        m_chipButtons << chip;
        chipRow->addWidget(chip);
        // The handler hangs on clicked, which setChecked() does not send, so it does not run again
        // for the chip that the exclusive group switches off. Checking the chip explicitly keeps
        // it on when it is clicked a second time.
        connect(chip, &QPushButton::clicked, this, [this, filter, chip] {
            chip->setChecked(true);
            m_filter->setFilter(filter);
            refresh();
        });
    }
    chipRow->addStretch(1);
    content->addLayout(chipRow);

    QList<QWidget*> order{m_search};
    for (QPushButton* chip : m_chipButtons)
        order << chip;
    return order;
}

// Gives nullptr for a filter that is not in kFilters, and also before the chips have been made,
// since value() returns a null pointer past the end.
QPushButton* CustomersScreen::chip(CustomerRecord::Filter filter) const
{
    const auto at = kFilters.indexOf(filter);
    return at >= 0 ? m_chipButtons.value(at) : nullptr;
}

// Rows are counted after filtering, so a row number is not an index into the customer list; the
// filter model translates it.
int CustomersScreen::positionAtRow(int row) const
{
    return m_filter->positionOf(row);
}

// Needs the chips to exist already, as it indexes them directly. With three overdue customers the
// last chip's label ends in " (3)"; the other labels are plain translations.
void CustomersScreen::refreshControls()
{
    const auto& summary = m_model->summary();
    for (int i = 0; i < kFilters.size(); ++i) {
        // The Latin-1 bytes are a temporary that lives until the end of this statement, long
        // enough for the call that reads them.
        QString label = LedgioLocalizations::t(language(), CustomerRecord::keyOf(kFilters[i]).toLatin1().constData());
        if (kFilters[i] == CustomerRecord::Filter::Overdue)
            label += QStringLiteral(" (%1)").arg(summary.overdueCount);
        m_chipButtons[i]->setText(label);
    }
}

// The overdue card carries two figures: the number of customers goes into its label and the sum
// they owe is its value.
QList<DesktopKpi> CustomersScreen::cards() const
{
    const auto& summary = m_model->summary();
    const QString overdueLabel = QStringLiteral("%1 (%2)")
                                         .arg(LedgioLocalizations::t(language(), QStringLiteral("overdue")))
                                         .arg(summary.overdueCount);
    return {
        {LedgioLocalizations::t(language(), QStringLiteral("total_receivables")), shownMoney(summary.receivables, currency()), GlyphIcon::make(QStringLiteral("↓"), LedgioTheme::colour(ColourRole::SuccessText)), ColourRole::SuccessText, {}},
        {overdueLabel, shownMoney(summary.overdueSum, currency()), GlyphIcon::make(QStringLiteral("⏰"), LedgioTheme::colour(ColourRole::DangerText)), ColourRole::DangerText, {}},
        {LedgioLocalizations::t(language(), QStringLiteral("customers")), QString::number(summary.count), GlyphIcon::make(QStringLiteral("👥"), LedgioTheme::colour(ColourRole::AccentDeep)), ColourRole::AccentDeep, {}},
    };
}

// The page is made without a parent, so the caller has to take ownership of it. The customer is
// passed on by reference and must outlive the page's use of it.
QWidget* CustomersScreen::detailsPage(Record& customer, std::function<void()> onChanged)
{
    return new CustomerDetailScreen(state(), customer, currency(), std::move(onChanged));
}

// The balance is worked out from the record on each call and not taken from a row of the model.
QString CustomersScreen::deleteDetail(const Record& customer) const
{
    return debtDetail(customer, "party.delete_customer", CustomerRecord::balanceOf(customer));
}

}  // namespace ledgio
