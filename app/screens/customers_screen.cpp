/*
 * Shows a customer list as a searchable, filterable table under three summary cards, and adds,
 * renames and deletes entries in the caller's own list. The table shows m_filter, which sits on
 * m_model, which reads the list, so a table row must go through positionAtRow() before it can
 * index the list. Edits made through the form, the delete question or the details page end in
 * changed(), which calls refresh() and then the save callback. refresh() reloads the model first
 * and derives the chip texts, the cards and the choice between table and hint from it.
 */
#include "screens/customers_screen.h"

#include "l10n/app_localizations.h"
#include "models/row_roles.h"
#include "models/customer_list_model.h"
#include "providers/app_state.h"
#include "screens/customer_detail_screen.h"
#include "screens/desktop/desktop_kpi_row.h"
#include "utils/glyph_icon.h"
#include "utils/number_text.h"
#include "widgets/confirm_delete_dialog.h"
#include "widgets/navigator.h"
#include "widgets/page_title_bar.h"
#include "widgets/party_form_sheet.h"
#include "widgets/record_row_delegate.h"
#include "layouts/desktop_layout.h"

#include <QAction>
#include <QButtonGroup>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace ledgio {

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xC6, 0x28, 0x28);
const QColor kPurple(0x6A, 0x1B, 0x9A);

// The order here is the order of the chips on the screen. m_chipButtons is filled in the same
// order, and chip() and refresh() pair the two lists by index, so neither may be reordered on its
// own.
const QList<CustomerRecord::Filter> kFilters = {CustomerRecord::Filter::All, CustomerRecord::Filter::OwesMe,
                                                CustomerRecord::Filter::IOwe, CustomerRecord::Filter::Overdue};

QString chipStyle()
{
    return QStringLiteral("QPushButton { background: transparent; color: #00897B; border: 1px solid #00897B; "
                          "border-radius: 16px; padding: 5px 14px; }"
                          "QPushButton:checked { background: #00897B; color: white; }");
}

}  // namespace

// Builds the widgets once and leaves their changing contents to refresh() at the end. The language
// and the direction are read from the state here and not again, so a change of language needs a
// new screen. The list is held by reference and must outlive the screen.
CustomersScreen::CustomersScreen(AppState& state, RecordList& customers, std::function<void()> onSave,
                                 QString currency, QWidget* parent)
    : QWidget(parent), m_state(state), m_customers(customers), m_onSave(std::move(onSave)),
      m_currency(std::move(currency)), m_language(state.language())
{
    setObjectName(QStringLiteral("customersScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };

    m_model = new CustomerListModel(m_customers, m_language, m_currency, this);
    m_filter = new CustomerFilterModel(m_model, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* title = new PageTitleBar(t("customers"), {}, QString(), this);
    m_add = new QPushButton(QStringLiteral("+ ") + t("add_customer"));
    m_add->setObjectName(QStringLiteral("addCustomerButton"));
    // The lambda drops the checked flag that clicked carries. Passed on to showAdd(), false would
    // convert to position 0 and open the edit form of the first customer.
    connect(m_add, &QPushButton::clicked, this, [this] { showAdd(); });
    title->addTrailing(m_add);
    column->addWidget(title);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(10);
    m_cardsHolder = new QVBoxLayout();
    m_cardsHolder->setContentsMargins(0, 0, 0, 0);
    content->addLayout(m_cardsHolder);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(t("search"));
    m_search->setAccessibleName(t("search"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter->setSearchText(text);
        // The choice between the rows and the hint is made in refresh(), so a new search text has
        // to pass through it after the filter has taken the text.
        refresh();
    });
    content->addWidget(m_search);

    auto* chipRow = new QHBoxLayout();
    chipRow->setSpacing(8);
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(true);
    for (const CustomerRecord::Filter filter : kFilters) {
        auto* chip = new QPushButton(this);
        chip->setObjectName(QStringLiteral("chip_") + CustomerRecord::keyOf(filter));
        chip->setCheckable(true);
        chip->setStyleSheet(chipStyle());
        // setChecked() does not emit clicked, so checking the first chip here runs no refresh()
        // before the table and the hint exist.
        chip->setChecked(filter == CustomerRecord::Filter::All);
        m_chips->addButton(chip);
        m_chipButtons << chip;
        chipRow->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this, filter, chip] {
            chip->setChecked(true);
            m_filter->setFilter(filter);
            refresh();
        });
    }
    chipRow->addStretch(1);
    content->addLayout(chipRow);

    m_body = new QStackedWidget(this);
    m_view = new QTableView(m_body);
    m_view->setObjectName(QStringLiteral("customerRows"));
    m_view->setModel(m_filter);
    auto* delegate = new RecordRowDelegate(t("edit"), t("delete"), m_view);
    m_view->setItemDelegate(delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(56);
    // The call without a column sets every section, so it has to come before the calls for single
    // columns or it would undo the fixed width of the actions column. Those calls also need the
    // sections to exist, which is why the model is set earlier.
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_view->horizontalHeader()->setSectionResizeMode(CustomerListModel::NameColumn, QHeaderView::Stretch);
    m_view->horizontalHeader()->setSectionResizeMode(CustomerListModel::ActionsColumn, QHeaderView::Fixed);
    m_view->horizontalHeader()->resizeSection(CustomerListModel::ActionsColumn, 96);
    m_view->horizontalHeader()->setSectionsClickable(false);
    m_view->setAccessibleName(t("customers"));
    // The delegate reports rows of the filtered table. With a filter on, row 0 may be, say,
    // position 4 of the list, so the row is converted before it is used.
    connect(delegate, &RecordRowDelegate::editRequested, this,
            [this](const QModelIndex& index) { showAdd(positionAtRow(index.row())); });
    connect(delegate, &RecordRowDelegate::deleteRequested, this,
            [this](const QModelIndex& index) { confirmDelete(positionAtRow(index.row())); });
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // The buttons of the actions cell do their own work.
        if (index.data(RowRoles::Actions).toBool())
            return;
        openDetails(positionAtRow(index.row()));
    });
    // The row buttons from the keyboard and the context menu.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* editAction = new QAction(t("edit"), m_view);
    editAction->setShortcut(QKeySequence(Qt::Key_F2));
    // The widget context limits the key to the table having the focus, so that it does nothing
    // while the user types in the search field.
    editAction->setShortcutContext(Qt::WidgetShortcut);
    connect(editAction, &QAction::triggered, this, [this] {
        if (m_view->currentIndex().isValid())
            showAdd(positionAtRow(m_view->currentIndex().row()));
    });
    auto* deleteAction = new QAction(t("delete"), m_view);
    deleteAction->setShortcut(QKeySequence::Delete);
    deleteAction->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteAction, &QAction::triggered, this, [this] {
        if (m_view->currentIndex().isValid())
            confirmDelete(positionAtRow(m_view->currentIndex().row()));
    });
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* open = new QShortcut(QKeySequence(key), m_view, nullptr, nullptr, Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, [this] {
            if (m_view->currentIndex().isValid())
                openDetails(positionAtRow(m_view->currentIndex().row()));
        });
    }
    // Adding the actions to the table is what fills its context menu and makes their shortcuts
    // live.
    m_view->addAction(editAction);
    m_view->addAction(deleteAction);
    m_body->addWidget(m_view);
    m_empty = new QLabel(m_body);
    m_empty->setObjectName(QStringLiteral("emptyHint"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey;"));
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    column->addLayout(content, 1);

    // Each call puts its second widget straight after its first, so the chain runs from the add
    // button through the search field and the chips to the table.
    setTabOrder(m_add, m_search);
    QWidget* previous = m_search;
    for (QPushButton* chip : m_chipButtons) {
        setTabOrder(previous, chip);
        previous = chip;
    }
    setTabOrder(previous, m_view);
    refresh();
}

QPushButton* CustomersScreen::chip(CustomerRecord::Filter filter) const
{
    const auto at = kFilters.indexOf(filter);
    return at >= 0 ? m_chipButtons.value(at) : nullptr;
}

// Returns what the last rebuildCards() stored, one string per card in the form label|value.
QStringList CustomersScreen::cardTexts() const
{
    return m_cardTexts;
}

QString CustomersScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

int CustomersScreen::positionAtRow(int row) const
{
    return m_filter->positionOf(row);
}

void CustomersScreen::refresh()
{
    // First, because the summary and the filtered row count read below come from the model.
    m_model->reload();
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    const auto& summary = m_model->summary();
    for (int i = 0; i < kFilters.size(); ++i) {
        QString text = t(CustomerRecord::keyOf(kFilters[i]).toLatin1().constData());
        // The text is built anew from the translation each time, so the count is replaced and not
        // appended to an older one. With an overdueCount of 3 it ends in (3).
        if (kFilters[i] == CustomerRecord::Filter::Overdue)
            text += QStringLiteral(" (%1)").arg(summary.overdueCount);
        m_chipButtons[i]->setText(text);
    }
    rebuildCards();
    // An empty list also has no filtered rows, so it is tested first to get its own hint. Five
    // customers and a search that matches none of them give no_results instead.
    if (m_customers.empty()) {
        m_empty->setText(t("no_customers"));
        m_body->setCurrentWidget(m_empty);
    } else if (m_filter->rowCount() == 0) {
        m_empty->setText(t("no_results"));
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_view);
    }
}

// Replaces the whole card row, but only when a shown text has changed. Going from 7 to 8 customers
// turns the end of the third text from |7 into |8, while a search by itself changes no figure and
// keeps the widget.
void CustomersScreen::rebuildCards()
{
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    const auto& summary = m_model->summary();
    const QString overdueLabel = QStringLiteral("%1 (%2)").arg(t("overdue")).arg(summary.overdueCount);
    const QList<DesktopKpi> kpis = {
        {t("total_receivables"), formatMoney(summary.receivables, 0, m_currency), GlyphIcon::make(QStringLiteral("↓"), kGreen), kGreen, {}},
        {overdueLabel, formatMoney(summary.overdueSum, 0, m_currency), GlyphIcon::make(QStringLiteral("⏰"), kRed), kRed, {}},
        {t("customers"), QString::number(summary.count), GlyphIcon::make(QStringLiteral("👥"), kPurple), kPurple, {}},
    };
    QStringList texts;
    for (const DesktopKpi& kpi : kpis)
        texts << kpi.label + QLatin1Char('|') + kpi.value;
    if (m_cards && texts == m_cardTexts)
        return;
    m_cardTexts = texts;
    if (m_cards) {
        m_cardsHolder->removeWidget(m_cards);
        m_cards->deleteLater();
    }
    m_cards = new DesktopKpiRow(kpis, {}, this);
    m_cardsHolder->addWidget(m_cards);
}

// The common end of adding, renaming, deleting and edits on the details page. The screen is
// updated before the callback runs, and an empty callback is skipped because calling it would
// throw.
void CustomersScreen::changed()
{
    refresh();
    if (m_onSave)
        m_onSave();
}

void CustomersScreen::showAdd(std::optional<int> position)
{
    // A bad position is refused and not treated as an add. In a list of 5 the last valid one is 4.
    if (position && (*position < 0 || *position >= static_cast<int>(m_customers.size())))
        return;
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    const bool editing = position.has_value();
    const QString name = editing ? CustomerRecord::nameOf(m_customers[*position]) : QString();
    const QString phone = editing ? CustomerRecord::phoneOf(m_customers[*position]) : QString();
    // The form's callback may run after this screen is gone; the pointer then reads as null and
    // the input is dropped.
    QPointer<CustomersScreen> self(this);
    const QString title = editing ? t("edit") : t("add_customer");
    const QString language = m_language;
    showAdaptiveSheet(this, [self, title, name, phone, position, language](QWidget* sheet) -> QWidget* {
        return new PartyFormSheet(language, title, name, phone,
                                  [self, position](const QString& newName, const QString& newPhone) {
                                      if (!self)
                                          return;
                                      if (position) {
                                          // The list may have become shorter while the sheet was
                                          // open, so the upper bound is tested again before the
                                          // record is touched.
                                          if (*position < static_cast<int>(self->m_customers.size()))
                                              CustomerRecord::rename(self->m_customers[*position], newName, newPhone);
                                      } else {
                                          self->m_customers.push_back(CustomerRecord::make(newName, newPhone));
                                      }
                                      self->changed();
                                  },
                                  sheet);
    });
}

void CustomersScreen::confirmDelete(int position)
{
    if (position < 0 || position >= static_cast<int>(m_customers.size()))
        return;
    // The record itself is remembered, so that a change of the list while
    // the question is open cannot make it remove another customer.
    const Record asked = m_customers[static_cast<std::size_t>(position)];
    QPointer<CustomersScreen> self(this);
    ConfirmDeleteDialog::ask(this, m_language, [self, position, asked] {
        // The bound is tested before the element is read. If the question was asked for position 2
        // of 3 and the first customer has gone since, 2 is past the end. In a longer list another
        // record would now stand at 2, fail the comparison with the copy, and stay.
        if (!self || position >= static_cast<int>(self->m_customers.size()) ||
            self->m_customers[static_cast<std::size_t>(position)] != asked)
            return;
        self->m_customers.erase(self->m_customers.begin() + position);
        self->changed();
    });
}

void CustomersScreen::openDetails(int position)
{
    if (position < 0 || position >= static_cast<int>(m_customers.size()))
        return;
    QPointer<CustomersScreen> self(this);
    auto* page = new CustomerDetailScreen(m_state, m_customers[static_cast<std::size_t>(position)], m_currency,
                                          [self] {
                                              if (self)
                                                  self->changed();
                                          });
    Navigator::of(this)->push(page);
}

}  // namespace ledgio
