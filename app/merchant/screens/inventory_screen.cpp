/*
 * Builds the products screen and runs its actions: add, edit, delete and scan. The table shows a
 * filtered view of the record list, so row numbers are turned into list positions by the model
 * before an action starts. Each action first waits for the inventory password, then works on the
 * list, and a change ends in afterChange, which reloads the model, refreshes figures and list, and
 * calls the save callback. Actions are detached coroutines that can outlive the screen, so they
 * hold it in a QPointer and check it after waiting. A change in AppState rebuilds all texts and
 * the row delegate.
 */
#include "merchant/screens/inventory_screen.h"
#include "core/record_lists.h"
#include "core/detached.h"
#include "kit/keyboard_habits.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "kit/desktop_layout.h"
#include "core/audit.h"
#include "merchant/inventory_item.h"
#include "merchant/inventory_list_model.h"
#include "core/app_state.h"
#include "merchant/screens/inventory_password_gate.h"
#include "merchant/screens/product_form_sheet.h"
#include "merchant/merchant_lists.h"
#include "core/number_text.h"
#include "kit/shown_row_heights.h"
#include "kit/snack.h"
#include "kit/barcode_scanner_page.h"
#include "merchant/screens/inventory_row_delegate.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include "kit/dialog_runner.h"
#include "kit/plain_label.h"

namespace ledgio {

namespace {
// Asks before a deletion; true for "delete".
QCoro::Task<bool> askDelete(QWidget* parent, QString lang, QString name)
{
    // Language and name are taken by value, so they live in the coroutine while the dialog is
    // open.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("confirmDeleteDialog"));
    dialog->setModal(true);
    dialog->setLayoutDirection(lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    dialog->setWindowTitle(LedgioLocalizations::t(lang, QStringLiteral("confirm_delete")));
    auto* layout = new QVBoxLayout(dialog);
    auto* title = plainLabel(LedgioLocalizations::t(lang, QStringLiteral("confirm_delete")), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* text = plainLabel(LedgioLocalizations::fill(LedgioLocalizations::t(lang, QStringLiteral("delete_item_confirm")),
                                                      {{QStringLiteral("{name}"), name}}),
                            dialog, QStringLiteral("confirmText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(LedgioLocalizations::t(lang, QStringLiteral("cancel")), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* remove = new QPushButton(LedgioLocalizations::t(lang, QStringLiteral("delete")), dialog);
    remove->setObjectName(QStringLiteral("deleteButton"));
    LedgioTheme::setSheet(remove, QStringLiteral("background: @danger; color: white;"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(cancel);
    row->addWidget(remove);
    layout->addLayout(row);
    // Escape, the title bar and a run without a code all count as "do not delete".
    const int answer = (co_await DialogRunner::run(dialog)).value_or(-1);
    co_return answer == QDialog::Accepted;
}

// Delete on a selected row asks to delete it.
class DeleteKey : public QObject
{
public:
    // The view is the parent of the filter, so the filter dies with it and m_view stays valid for
    // as long as events arrive.
    DeleteKey(QTableView* view, std::function<void(int row)> action)
        : QObject(view), m_view(view), m_action(std::move(action))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Goes by the current index, not by the selection. With nothing current, as in an empty
        // table, the key is left to the view.
        const QModelIndex current = m_view->currentIndex();
        if (!current.isValid())
            return false;
        if (key == Qt::Key_Delete) {
            // Passes the view row; the callback turns it into a list position.
            m_action(current.row());
            return true;
        }
        return false;
    }

private:
    QTableView* m_view;
    std::function<void(int)> m_action;
};
}  // namespace

// The item list and the state are held by reference and must outlive the screen. Widgets are
// created first, then rebuildTexts fills in the words and the direction, so nothing here needs the
// final text.
InventoryScreen::InventoryScreen(RecordList& items, std::function<void()> onSave, AppState& state, bool lowStockOnly,
                                 bool checkReset, QWidget* parent)
    : QWidget(parent), m_items(items), m_onSave(std::move(onSave)), m_state(state)
{
    setObjectName(QStringLiteral("InventoryScreen"));
    m_model = new InventoryListModel(&m_items, this);
    // Set before the first refreshList, so a screen opened for low stock starts with the filter
    // applied and its chip visible.
    m_model->setLowStockOnly(lowStockOnly);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);

    // Title bar.
    auto* bar = new QHBoxLayout;
    m_title = plainLabel(QString(), this);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    m_title->setFont(titleFont);
    bar->addWidget(m_title, 1);
    m_hidePrices = new QCheckBox(this);
    m_hidePrices->setObjectName(QStringLiteral("hidePricesSwitch"));
    // Hiding prices changes the money figures but not which rows are listed, so refreshList is not
    // needed.
    connect(m_hidePrices, &QCheckBox::toggled, this, [this](bool on) {
        m_model->setHidePrices(on);
        refreshFigures();
    });
    bar->addWidget(m_hidePrices);
    m_scanButton = new QPushButton(QStringLiteral("▥"), this);
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    // detached starts the coroutine without making the click handler wait for it.
    connect(m_scanButton, &QPushButton::clicked, this, [this] { detached(scanForInventory()); });
    bar->addWidget(m_scanButton);
    m_addButton = new QPushButton(this);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { detached(addProduct()); });
    bar->addWidget(m_addButton);
    layout->addLayout(bar);

    // Figures.
    auto* figures = new QHBoxLayout;
    // statCard writes the two label pointers into the members, and rebuildTexts uses them later,
    // so the cards must be built before it runs.
    figures->addWidget(statCard(QStringLiteral("totalItemsCard"), &m_totalValue, &m_totalLabel, ColourRole::Primary));
    figures->addWidget(statCard(QStringLiteral("buyValueCard"), &m_buyValue, &m_buyLabel, ColourRole::Info));
    figures->addWidget(statCard(QStringLiteral("sellValueCard"), &m_sellValue, &m_sellLabel, ColourRole::SuccessText));
    layout->addLayout(figures);

    // Search and filter chip.
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setClearButtonEnabled(true);
    // The field's own clear button, named for screen readers.
    for (auto* clear : m_search->findChildren<QToolButton*>()) {
        clear->setAccessibleName(LedgioLocalizations::t(m_state.language(), QStringLiteral("search.clear")));
        clear->setToolTip(clear->accessibleName());
    }
    // Typing changes which rows are shown, not the totals, so refreshFigures is left out.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model->setSearch(text);
        refreshList();
    });
    layout->addWidget(m_search);
    m_lowStockChip = new QPushButton(this);
    m_lowStockChip->setObjectName(QStringLiteral("lowStockChip"));
    LedgioTheme::setSheet(m_lowStockChip, QStringLiteral("QPushButton { background: @warningTint; color: @warningText; border-radius: 12px; padding: 4px 12px; }"));
    // The chip works in one direction: a click removes the filter, and refreshList then hides the
    // chip itself.
    connect(m_lowStockChip, &QPushButton::clicked, this, [this] {
        m_model->setLowStockOnly(false);
        refreshList();
    });
    layout->addWidget(m_lowStockChip, 0, Qt::AlignLeading);

    // List.
    m_listArea = new QStackedWidget(this);
    m_view = new QTableView(m_listArea);
    m_view->setObjectName(QStringLiteral("productsView"));
    m_view->setAccessibleName(LedgioLocalizations::t(m_state.language(), QStringLiteral("inventory")));
    // The model is set before the header is configured, because the column sections that are given
    // modes and widths below exist only once there is a model.
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows start at the minimum height, which already fits most one-line prices; the helper below
    // enlarges those that need more.
    m_view->verticalHeader()->setDefaultSectionSize(InventoryRowDelegate::kRowHeight);
    // Rows with two or three price tiers are as tall as their lines need,
    // each measured as it comes into sight: a list of thousands opens and
    // filters without walking every row.
    new ShownRowHeights(m_view, [view = m_view](const QModelIndex& row) {
        return InventoryRowDelegate::rowHeightFor(row, view->fontMetrics());
    });
    // The product name takes the width that the four fixed columns leave over.
    m_view->horizontalHeader()->setSectionResizeMode(InventoryListModel::ProductColumn, QHeaderView::Stretch);
    // Fixed widths: measuring 10,000 rows on every keystroke would stall the search.
    const std::pair<int, int> widths[] = {{InventoryListModel::RemainingColumn, 100},
                                          {InventoryListModel::BuyPriceColumn, 130},
                                          {InventoryListModel::SellPriceColumn, 170},
                                          {InventoryListModel::ActionsColumn, 96}};
    for (const auto& [column, width] : widths) {
        m_view->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        m_view->horizontalHeader()->resizeSection(column, width);
    }
    m_view->setMouseTracking(true);
    // The row is translated at the moment of the key press, before the password dialog opens,
    // since a later search could put another product in that row.
    m_view->installEventFilter(
            new DeleteKey(m_view, [this](int row) { detached(deleteAt(m_model->positionAt(row))); }));
    // Two pages share one place, the table and the empty hint; refreshList picks between them.
    m_listArea->addWidget(m_view);
    m_empty = new QLabel(m_listArea);
    m_empty->setObjectName(QStringLiteral("emptyHint"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey;"));
    m_listArea->addWidget(m_empty);
    layout->addWidget(m_listArea, 1);

    // Each call links one pair, so together they form the chain from the price switch to the
    // table. A new control has to be inserted into both neighbouring pairs.
    setTabOrder(m_hidePrices, m_scanButton);
    setTabOrder(m_scanButton, m_addButton);
    setTabOrder(m_addButton, m_search);
    setTabOrder(m_search, m_lowStockChip);
    setTabOrder(m_lowStockChip, m_view);
    // Down from the search walks the products; Return edits the current one.
    KeyboardHabits::leadToResults(m_search, m_view, [this](const QModelIndex& index) {
        detached(editAt(m_model->positionAt(index.row())));
    });

    connect(&m_state, &AppState::changed, this, &InventoryScreen::rebuildTexts);
    // Called once by hand, as the signal reports later changes and would leave a new screen
    // without texts.
    rebuildTexts();
    // Done last, when the screen it may show a message on is complete.
    if (checkReset)
        detached(InventoryPasswordGate::checkAdminPasswordReset(this, m_state));
}

// Makes one figure card and hands its two labels back through value and label, empty for now:
// rebuildTexts fills the caption and refreshFigures the number. Neither pointer may be null.
QWidget* InventoryScreen::statCard(const QString& name, QLabel** value, QLabel** label, ColourRole colour)
{
    auto* card = new QFrame(this);
    card->setObjectName(name);
    // The selector names this one frame. QLabel derives from QFrame, so a plain QFrame rule would
    // draw the border around the labels inside as well.
    LedgioTheme::setSheet(card, QStringLiteral("QFrame#%1 { background: @card; border: 1px solid @divider; border-radius: 12px; }").arg(name));
    auto* column = new QVBoxLayout(card);
    *value = plainLabel(QString(), card, QStringLiteral("value"));
    QFont bold = (*value)->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    (*value)->setFont(bold);
    LedgioTheme::setSheet(*value, QStringLiteral("color: @%1;").arg(LedgioTheme::roleName(colour)));
    *label = plainLabel(QString(), card);
    (*label)->setStyleSheet(QStringLiteral("color: grey;"));
    column->addWidget(*value);
    column->addWidget(*label);
    return card;
}

// Applies language, direction, currency and role in one go. It runs from the constructor and on
// every AppState change, so it must be repeatable: it sets values on existing widgets, and
// replaces the delegate instead of adding one.
void InventoryScreen::rebuildTexts()
{
    const QString lang = m_state.language();
    setLayoutDirection(m_state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    const UserRole role = m_state.role();
    // Cost prices are for owners and supervisors. Recomputed here, so a role that changes while
    // the screen is open takes effect at once.
    m_canSeeCost = role == UserRole::Owner || role == UserRole::Supervisor;
    // Given to the model before the figures are refreshed at the end, as their texts are read from
    // it.
    m_model->setViewer(lang, m_state.currency(), m_canSeeCost);
    m_title->setText(LedgioLocalizations::t(lang, QStringLiteral("inventory")));
    m_hidePrices->setText(LedgioLocalizations::t(lang, QStringLiteral("hide_prices")));
    m_scanButton->setToolTip(LedgioLocalizations::t(lang, QStringLiteral("scan_barcode")));
    m_scanButton->setAccessibleName(LedgioLocalizations::t(lang, QStringLiteral("scan_barcode")));
    m_addButton->setText(QStringLiteral("+ ") + LedgioLocalizations::t(lang, QStringLiteral("add_item")));
    m_totalLabel->setText(LedgioLocalizations::t(lang, QStringLiteral("total_items")));
    m_buyLabel->setText(LedgioLocalizations::t(lang, QStringLiteral("stock_value_buy")));
    m_sellLabel->setText(LedgioLocalizations::t(lang, QStringLiteral("stock_value")));
    m_search->setPlaceholderText(LedgioLocalizations::t(lang, QStringLiteral("search_inventory")));
    m_search->setAccessibleName(LedgioLocalizations::t(lang, QStringLiteral("search_inventory")));
    m_lowStockChip->setText(QStringLiteral("⚠ ") + LedgioLocalizations::t(lang, QStringLiteral("low_stock_only"))
                            + QStringLiteral("  ✕"));
    m_lowStockChip->setToolTip(LedgioLocalizations::t(lang, QStringLiteral("low_stock_only")));
    m_empty->setText(QStringLiteral("📦\n") + LedgioLocalizations::t(lang, QStringLiteral("no_items")));
    // The delegate receives its tooltip texts in the constructor, so a new language needs a new
    // delegate.
    QAbstractItemDelegate* previous = m_view->itemDelegate();
    auto* delegate = new InventoryRowDelegate(LedgioLocalizations::t(lang, QStringLiteral("edit")),
                                              LedgioLocalizations::t(lang, QStringLiteral("delete")), m_view);
    connect(delegate, &InventoryRowDelegate::editRequested, this,
            [this](int row) { detached(editAt(m_model->positionAt(row))); });
    connect(delegate, &InventoryRowDelegate::deleteRequested, this,
            [this](int row) { detached(deleteAt(m_model->positionAt(row))); });
    // The view does not take ownership of a delegate and does not delete the one it had.
    m_view->setItemDelegate(delegate);
    // Without this, one delegate would remain for each change of state until the view is
    // destroyed. The parent test spares a delegate that belongs to something else, and deleteLater
    // keeps the old one alive until control is back in the event loop, in case the change came
    // from one of its own signals.
    if (previous && previous->parent() == m_view)
        previous->deleteLater();
    refreshFigures();
    refreshList();
}

void InventoryScreen::refreshFigures()
{
    m_totalValue->setText(QString::number(m_model->liveCount()));
    m_buyValue->setText(m_model->buyValueText());
    m_sellValue->setText(m_model->sellValueText());
}

void InventoryScreen::refreshList()
{
    m_lowStockChip->setVisible(m_model->lowStockOnly());
    // The hint also appears when the list has products but the search or the filter matches none
    // of them.
    m_listArea->setCurrentWidget(m_model->rowCount() == 0 ? static_cast<QWidget*>(m_empty) : m_view);
}

// The common end of every change to the list made from this screen, whether by deletion or through
// the product form. The model is reloaded first because the figures and the row count are read
// from it.
void InventoryScreen::afterChange()
{
    m_model->reload();
    refreshFigures();
    refreshList();
    // An empty callback is allowed and is skipped.
    if (m_onSave)
        m_onSave();
}

QCoro::Task<> InventoryScreen::addProduct()
{
    QPointer<InventoryScreen> self(this);
    // The order matters: the password is awaited first and the pointer read afterwards, because
    // the screen may close while the dialog is open. No member may be used before that test.
    if (!co_await InventoryPasswordGate::checkInvPassword(this, m_state) || !self)
        co_return;
    co_await showAdd(std::nullopt, QString());
}

QCoro::Task<> InventoryScreen::editAt(std::size_t position)
{
    QPointer<InventoryScreen> self(this);
    if (!co_await InventoryPasswordGate::checkInvPassword(this, m_state) || !self)
        co_return;
    // Checked after the wait, as the list may have become shorter meanwhile. The position is
    // unsigned, so one comparison covers the whole range.
    if (position >= m_items.size())
        co_return;
    co_await showAdd(position, QString());
}

QCoro::Task<> InventoryScreen::deleteAt(std::size_t position)
{
    QPointer<InventoryScreen> self(this);
    if (!co_await InventoryPasswordGate::checkInvPassword(this, m_state) || !self)
        co_return;
    // The bounds check is left to confirmDelete, which makes it before using the position.
    co_await confirmDelete(position);
}

// Asks for confirmation, marks the product as deleted and announces it. The record is marked in
// place and not removed from the list here, so the positions of other products do not shift. It
// does not ask for the password; deleteAt has done that.
QCoro::Task<> InventoryScreen::confirmDelete(std::size_t position)
{
    QPointer<InventoryScreen> self(this);
    if (position >= m_items.size())
        co_return;
    const QString lang = m_state.language();
    const QString name = InventoryListModel::storedNumberText(m_items[position], "name");
    const bool confirmed = co_await askDelete(this, lang, isolatedText(name));
    // The position is tested a second time, since the list can change while the question is open.
    if (!confirmed || !self || position >= m_items.size())
        co_return;
    // The name of the acting user is recorded with the deletion.
    InventoryItem::markDeleted(m_items[position], toStd(MerchantLists::auditActorName(m_state, lang)));
    // Said once the product is in the trash in the store.
    auto writes = std::make_shared<ListSaveWatch>();
    // Must follow the creation of the watch, because the save callback runs in here and the
    // message waits for writes seen by that watch.
    afterChange();
    detached(showAppSnackWhenSaved(
            this, SnackBar::coloured(LedgioLocalizations::t(lang, QStringLiteral("moved_to_trash")), SnackBar::kTrash),
            writes));
}

// Opens the product form for both uses: no index means a new product, optionally with a scanned
// barcode filled in, and an index means the product at that position. Callers have already asked
// for the password.
QCoro::Task<> InventoryScreen::showAdd(std::optional<std::size_t> index, QString prefilledBarcode)
{
    QPointer<InventoryScreen> self(this);
    co_await showAdaptiveSheet(this, [self, index, prefilledBarcode](QWidget* sheet) -> QWidget* {
        // The screen may be gone by the time the sheet asks for its content, and then there is no
        // list or state to hand to a form.
        if (!self)
            return nullptr;
        // The form works on the same list as this screen, so its save callback needs no data:
        // afterChange reads the list again. The callback tests the screen too, as it runs later.
        return new ProductFormSheet(self->m_items, index, prefilledBarcode, self->m_state,
                                    [self] {
                                        if (self)
                                            self->afterChange();
                                    },
                                    sheet);
    });
}

// Asks for the password once, scans one code, then opens the form: empty with the code filled in
// when it is unknown, or on the existing product when it is known.
QCoro::Task<> InventoryScreen::scanForInventory()
{
    QPointer<InventoryScreen> self(this);
    if (!co_await InventoryPasswordGate::checkInvPassword(this, m_state) || !self)
        co_return;
    const QString lang = m_state.language();
    const std::optional<QString> code = co_await BarcodeScannerPage::open(this, lang);
    // A cancelled scan gives no code; it and an empty one end quietly.
    if (!self || !code || code->isEmpty())
        co_return;
    const std::optional<std::size_t> found = InventoryItem::findByBarcode(m_items, *code);
    if (!found) {
        // Calls showAdd directly, because going through addProduct would ask for the password a
        // second time.
        co_await showAdd(std::nullopt, *code);
        co_return;
    }
    // The user is told about the duplicate and only then taken to the product, so the edit form
    // does not appear unexplained.
    co_await ProductFormSheet::showRefusal(this, lang, LedgioLocalizations::t(lang, QStringLiteral("duplicate_item")));
    if (!self)
        co_return;
    co_await showAdd(*found, QString());
}

}  // namespace ledgio
