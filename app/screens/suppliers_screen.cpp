/*
 * Shows a supplier list as a table under three money cards, and adds, renames and deletes entries
 * in the caller's own list. No filter sits between the view and m_model, so a table row is used
 * directly as a list position; a sorting or filtering model in between would need a conversion
 * wherever a row is passed on. Changes end in changed(), which runs refresh() and then the save
 * callback. refresh() reloads the model, picks the table or the hint, and builds the cards from
 * the model's summary.
 */
#include "screens/suppliers_screen.h"

#include "l10n/app_localizations.h"
#include "layouts/desktop_layout.h"
#include "models/row_roles.h"
#include "models/supplier_list_model.h"
#include "models/supplier_record.h"
#include "providers/app_state.h"
#include "screens/desktop/desktop_kpi_row.h"
#include "screens/supplier_detail_screen.h"
#include "utils/glyph_icon.h"
#include "utils/number_text.h"
#include "widgets/confirm_delete_dialog.h"
#include "widgets/navigator.h"
#include "widgets/page_title_bar.h"
#include "widgets/party_form_sheet.h"
#include "widgets/record_row_delegate.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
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
const QColor kOrange(0xEF, 0x6C, 0x00);

}  // namespace

SuppliersScreen::SuppliersScreen(AppState& state, RecordList& suppliers, std::function<void()> onSave,
                                 QString currency, QWidget* parent)
    : QWidget(parent), m_state(state), m_suppliers(suppliers), m_onSave(std::move(onSave)),
      m_currency(std::move(currency)), m_language(state.language())
{
    setObjectName(QStringLiteral("suppliersScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    m_model = new SupplierListModel(m_suppliers, m_language, m_currency, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new PageTitleBar(t("suppliers"), {}, QString(), this);
    m_add = new QPushButton(QStringLiteral("+ ") + t("add_supplier"));
    m_add->setObjectName(QStringLiteral("addSupplierButton"));
    // showAdd() must be called without an argument here, since the bool that clicked carries would
    // convert to a list position.
    connect(m_add, &QPushButton::clicked, this, [this] { showAdd(); });
    title->addTrailing(m_add);
    column->addWidget(title);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(10);
    // This empty layout keeps the place above the table, so that refresh() can swap the cards
    // without disturbing the order of the column.
    m_cardsHolder = new QVBoxLayout();
    content->addLayout(m_cardsHolder);

    m_body = new QStackedWidget(this);
    m_view = new QTableView(m_body);
    m_view->setObjectName(QStringLiteral("supplierRows"));
    m_view->setModel(m_model);
    auto* delegate = new RecordRowDelegate(t("edit"), t("delete"), m_view);
    m_view->setItemDelegate(delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setShowGrid(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(56);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Overrides the stretch set for the whole header just above, so the actions column keeps its
    // 96 pixels and the others share the rest. It names a section, so the model has to be set by
    // now.
    m_view->horizontalHeader()->setSectionResizeMode(SupplierListModel::ActionsColumn, QHeaderView::Fixed);
    m_view->horizontalHeader()->resizeSection(SupplierListModel::ActionsColumn, 96);
    m_view->horizontalHeader()->setSectionsClickable(false);
    m_view->setAccessibleName(t("suppliers"));
    connect(delegate, &RecordRowDelegate::editRequested, this, [this](const QModelIndex& index) { showAdd(index.row()); });
    connect(delegate, &RecordRowDelegate::deleteRequested, this,
            [this](const QModelIndex& index) { confirmDelete(index.row()); });
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // The buttons of the actions cell do their own work.
        if (index.data(RowRoles::Actions).toBool())
            return;
        openDetails(index.row());
    });
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* editAction = new QAction(t("edit"), m_view);
    editAction->setShortcut(QKeySequence(Qt::Key_F2));
    // Without the widget context the key would work anywhere in the window, not just with the
    // table in focus.
    editAction->setShortcutContext(Qt::WidgetShortcut);
    connect(editAction, &QAction::triggered, this, [this] {
        // The key and the menu act on the current row, and there may be none, for example when the
        // table is empty.
        if (m_view->currentIndex().isValid())
            showAdd(m_view->currentIndex().row());
    });
    auto* deleteAction = new QAction(t("delete"), m_view);
    deleteAction->setShortcut(QKeySequence::Delete);
    deleteAction->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteAction, &QAction::triggered, this, [this] {
        if (m_view->currentIndex().isValid())
            confirmDelete(m_view->currentIndex().row());
    });
    // Qt tells the main Return key from the Enter key of the keypad, so both are bound to open the
    // current row.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* open = new QShortcut(QKeySequence(key), m_view, nullptr, nullptr, Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, [this] {
            if (m_view->currentIndex().isValid())
                openDetails(m_view->currentIndex().row());
        });
    }
    m_view->addAction(editAction);
    m_view->addAction(deleteAction);
    m_body->addWidget(m_view);
    // The hint text is set once, since an empty list is the one reason to show it.
    m_empty = new QLabel(t("no_suppliers"), m_body);
    m_empty->setObjectName(QStringLiteral("emptyHint"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey;"));
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    column->addLayout(content, 1);
    setTabOrder(m_add, m_view);
    refresh();
}

QString SuppliersScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

void SuppliersScreen::refresh()
{
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    m_model->reload();
    // The two pages have different classes, so one pointer is cast to give the conditional a
    // common type.
    m_body->setCurrentWidget(m_suppliers.empty() ? static_cast<QWidget*>(m_empty) : m_view);
    const auto& summary = m_model->summary();
    const QList<DesktopKpi> kpis = {
        {t("total_debts"), formatMoney(summary.totalDebts, 0, m_currency), GlyphIcon::make(QStringLiteral("↑"), kRed), kRed, {}},
        {t("total_paid"), formatMoney(summary.totalPaid, 0, m_currency), GlyphIcon::make(QStringLiteral("✓"), kGreen), kGreen, {}},
        {t("remaining"), formatMoney(summary.remaining, 0, m_currency), GlyphIcon::make(QStringLiteral("⌛"), kOrange), kOrange, {}},
    };
    QStringList texts;
    for (const DesktopKpi& kpi : kpis)
        texts << kpi.label + QLatin1Char('|') + kpi.value;
    // A rename changes no sum, so the three texts stay the same and the card row is left as it is.
    // On the first call m_cards is null, and the row is built whatever the texts are.
    if (m_cards && texts == m_cardTexts)
        return;
    m_cardTexts = texts;
    if (m_cards) {
        // deleteLater() waits for the event loop, so the old row is first taken out of the layout
        // to make room for the new one.
        m_cardsHolder->removeWidget(m_cards);
        m_cards->deleteLater();
    }
    m_cards = new DesktopKpiRow(kpis, {}, this);
    m_cardsHolder->addWidget(m_cards);
}

// Form edits, deletions and new entries on the details page all arrive here. The screen is brought
// up to date before the owner saves, and a missing callback is simply skipped.
void SuppliersScreen::changed()
{
    refresh();
    if (m_onSave)
        m_onSave();
}

void SuppliersScreen::showAdd(std::optional<int> position)
{
    // No position means add, so only a given one is checked. With 3 suppliers, 0 to 2 pass and 3
    // opens nothing.
    if (position && (*position < 0 || *position >= static_cast<int>(m_suppliers.size())))
        return;
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    const bool editing = position.has_value();
    const QString name = editing ? SupplierRecord::nameOf(m_suppliers[*position]) : QString();
    const QString phone = editing ? SupplierRecord::phoneOf(m_suppliers[*position]) : QString();
    const QString title = editing ? t("edit") : t("add_supplier");
    const QString language = m_language;
    QPointer<SuppliersScreen> self(this);
    showAdaptiveSheet(this, [self, title, name, phone, position, language](QWidget* sheet) -> QWidget* {
        return new PartyFormSheet(language, title, name, phone,
                                  [self, position](const QString& newName, const QString& newPhone) {
                                      if (!self)
                                          return;
                                      if (position) {
                                          if (*position < static_cast<int>(self->m_suppliers.size()))
                                              SupplierRecord::rename(self->m_suppliers[*position], newName, newPhone);
                                      } else {
                                          // A new supplier goes to the end, so the positions of
                                          // the others stay the same.
                                          self->m_suppliers.push_back(SupplierRecord::make(newName, newPhone));
                                      }
                                      self->changed();
                                  },
                                  sheet);
    });
}

void SuppliersScreen::confirmDelete(int position)
{
    if (position < 0 || position >= static_cast<int>(m_suppliers.size()))
        return;
    // A copy and not a reference, because it has to show later what stood at this position when
    // the question was asked.
    const Record asked = m_suppliers[static_cast<std::size_t>(position)];
    QPointer<SuppliersScreen> self(this);
    ConfirmDeleteDialog::ask(this, m_language, [self, position, asked] {
        // The deletion goes ahead only if an equal record still stands at the position. The null
        // and range tests must come first, as the comparison reads through both.
        if (!self || position >= static_cast<int>(self->m_suppliers.size()) ||
            self->m_suppliers[static_cast<std::size_t>(position)] != asked)
            return;
        self->m_suppliers.erase(self->m_suppliers.begin() + position);
        self->changed();
    });
}

void SuppliersScreen::openDetails(int position)
{
    if (position < 0 || position >= static_cast<int>(m_suppliers.size()))
        return;
    QPointer<SuppliersScreen> self(this);
    // The page gets the list element itself by reference and writes its entries there, so nothing
    // has to be copied back. Its callback only has to refresh this screen and save, and does
    // nothing once the screen is gone.
    auto* page = new SupplierDetailScreen(m_state, m_suppliers[static_cast<std::size_t>(position)], m_currency, [self] {
        if (self)
            self->changed();
    });
    Navigator::of(this)->push(page);
}

}  // namespace ledgio
