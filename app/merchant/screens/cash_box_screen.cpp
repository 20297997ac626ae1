/*
 * Shows the cash balance, two reference totals and the history of movements, and lets the user add
 * or delete a movement. The whole content is built by one method, which runs again when the
 * application language changes and replaces the widgets of the previous build. Adding goes through
 * a sheet and deleting through a dialog; both end in changed(), which redraws the figures from the
 * lists and then calls the save callback. Column widths are worked out separately, from the
 * amounts on screen, whenever the table is resized, scrolled or given a different number of rows.
 * The lists belong to the caller and must outlive the screen.
 */
#include "merchant/screens/cash_box_screen.h"
#include "kit/shown_row_heights.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "kit/desktop_layout.h"
#include "merchant/cash_transaction.h"
#include "merchant/cash_transaction_list_model.h"
#include "core/app_state.h"
#include "kit/desktop_empty_hint.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "kit/snack.h"
#include "merchant/screens/cash_movement_sheet.h"
#include "kit/confirm_delete_dialog.h"
#include "kit/page_title_bar.h"
#include "kit/record_row_delegate.h"
#include "kit/record_table_view.h"
#include "kit/plain_label.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// Both widths are used twice: to size their columns and to work out in sizeColumns() what is left
// for the date and the reason.
constexpr int kBadgeWidth = 48;
constexpr int kActionsWidth = 48;

// Writes the colour in style-sheet form with the alpha scaled from 0..1 to 0..255 and rounded:
// 0.20 becomes 51, and 0.08 becomes 20 (from 20.4).
QString rgba(const QColor& color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(qRound(alpha * 255));
}

QPushButton* movementButton(const QString& label, const QString& glyph, const QColor& color, QWidget* parent)
{
    // The sign goes in the text rather than as an icon: a style-sheeted
    // button lays an icon out apart from its text in right-to-left.
    auto* button = new QPushButton(glyph + QStringLiteral("  ") + label, parent);
    // Set apart from the visible text so that a screen reader says the label without the sign in
    // front of it.
    button->setAccessibleName(label);
    button->setMinimumHeight(44);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    // %1 and %2 are filled here with the button's own colour and a darker shade for hovering; the
    // names starting with @ are left in the text for setSheet().
    LedgioTheme::setSheet(button, QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                         " padding: 6px 12px; text-align: center; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:disabled { background: @borderStrong; color: @page; }")
                              .arg(color.name(), color.darker(112).name()));
    return button;
}

}  // namespace

CashBoxScreen::CashBoxScreen(AppState& state, RecordList& cash, const RecordList& sales, const RecordList& expenses,
                             std::function<void()> onSave, QString currency, QWidget* parent)
    : QWidget(parent), m_state(state), m_cash(cash), m_sales(sales), m_expenses(expenses),
      m_onSave(std::move(onSave)), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("cashBoxScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    buildDesktopCashBox();
    // The signal also comes for changes other than the language. Comparing with the language of
    // the last build avoids throwing away the table, with its scroll position and selection, for
    // those.
    connect(&m_state, &AppState::changed, this, [this] {
        if (m_state.language() != m_language)
            buildDesktopCashBox();
    });
}

// Computed from the list on each call rather than stored, so it cannot lag behind a movement just
// added or removed.
double CashBoxScreen::balance() const
{
    return CashTransaction::balanceOf(m_cash);
}

// Builds the panel and the history into a new m_content and points the widget members at the new
// widgets. A pointer taken earlier from cashInButton(), cashOutButton() or view() therefore
// belongs to the old content after a language change.
void CashBoxScreen::buildDesktopCashBox()
{
    // Recorded first because the texts below are looked up with it, and because the change handler
    // compares against it to decide whether to build again.
    m_language = m_state.language();
    setLayoutDirection(m_state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    if (m_content) {
        layout()->removeWidget(m_content);
        // Takes the old widgets away once control is back in the event loop, not in the middle of
        // the call that led here. The old model goes with them, being a child of the old content.
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
            new PageTitleBar(LedgioLocalizations::t(m_language, QStringLiteral("cashbox")), {}, QString(), m_content));

    auto* areas = new QHBoxLayout();
    areas->setContentsMargins(0, 0, 0, 0);
    areas->setSpacing(0);

    // The panel at the start edge: the figures and the two buttons.
    auto* panelScroll = new QScrollArea(m_content);
    panelScroll->setObjectName(QStringLiteral("cashPanel"));
    panelScroll->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("cashbox")));
    panelScroll->setFixedWidth(kPanelWidth);
    panelScroll->setFrameShape(QFrame::NoFrame);
    // The panel fills the fixed width of the scroll area, so it only needs to scroll vertically
    // when the window is low.
    panelScroll->setWidgetResizable(true);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new QWidget(panelScroll);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(16, 12, 16, 16);
    panelColumn->setSpacing(12);

    auto* balanceCard = new QFrame(panel);
    balanceCard->setObjectName(QStringLiteral("balanceCard"));
    LedgioTheme::setSheet(balanceCard, QStringLiteral("#balanceCard { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                              "stop:0 @primary, stop:1 @primaryDark); border-radius: 16px; }"
                                              "#balanceCard QLabel { color: white; background: transparent; }"));
    auto* balanceColumn = new QVBoxLayout(balanceCard);
    balanceColumn->setContentsMargins(18, 16, 18, 16);
    balanceColumn->setSpacing(6);
    auto* balanceLabel = plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("cash_balance")), balanceCard);
    // Created empty, like the two totals below; refresh() at the end of the build writes the
    // figures.
    m_balance = plainLabel(QString(), balanceCard, QStringLiteral("balanceValue"));
    QFont large = m_balance->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.8);
    m_balance->setFont(large);
    balanceColumn->addWidget(balanceLabel);
    balanceColumn->addWidget(m_balance);
    panelColumn->addWidget(balanceCard);

    // The label starts as a child of the panel, and boxCard() then moves it into the card it
    // returns. The member stays valid through the move.
    m_salesTotal = plainLabel(QString(), panel, QStringLiteral("salesTotalValue"));
    panelColumn->addWidget(boxCard(LedgioLocalizations::t(m_language, QStringLiteral("total_sales")), m_salesTotal, LedgioTheme::colour(ColourRole::Success)));
    m_expensesTotal = plainLabel(QString(), panel, QStringLiteral("expensesTotalValue"));
    panelColumn->addWidget(boxCard(LedgioLocalizations::t(m_language, QStringLiteral("total_expenses")), m_expensesTotal, LedgioTheme::colour(ColourRole::Danger)));

    panelColumn->addSpacing(4);
    m_cashIn = movementButton(LedgioLocalizations::t(m_language, QStringLiteral("cash_in")), QStringLiteral("+"), LedgioTheme::colour(ColourRole::Success), panel);
    m_cashIn->setObjectName(QStringLiteral("cashInButton"));
    connect(m_cashIn, &QPushButton::clicked, this, [this] { showAdd(true); });
    panelColumn->addWidget(m_cashIn);
    m_cashOut = movementButton(LedgioLocalizations::t(m_language, QStringLiteral("cash_out")), QStringLiteral("−"), LedgioTheme::colour(ColourRole::Danger), panel);
    m_cashOut->setObjectName(QStringLiteral("cashOutButton"));
    connect(m_cashOut, &QPushButton::clicked, this, [this] { showAdd(false); });
    panelColumn->addWidget(m_cashOut);
    panelColumn->addStretch(1);
    panelScroll->setWidget(panel);
    areas->addWidget(panelScroll);

    auto* divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    LedgioTheme::setSheet(divider, QStringLiteral("background: @border; border: none;"));
    areas->addWidget(divider);

    // The history filling the rest.
    auto* history = new QWidget(m_content);
    auto* historyColumn = new QVBoxLayout(history);
    historyColumn->setContentsMargins(16, 12, 16, 16);
    historyColumn->setSpacing(8);
    auto* titleLine = new QHBoxLayout();
    auto* historyTitle =
            plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("transactions_history")), history);
    QFont bold = historyTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    historyTitle->setFont(bold);
    m_count = new QLabel(history);
    m_count->setObjectName(QStringLiteral("historyCount"));
    LedgioTheme::setSheet(m_count, QStringLiteral("color: @muted;"));
    titleLine->addWidget(historyTitle, 1);
    titleLine->addWidget(m_count);
    historyColumn->addLayout(titleLine);

    // The model has m_content as its parent, so it lives exactly as long as the table that uses it
    // and is replaced together with it at the next build.
    m_model = new CashTransactionListModel(m_cash, m_language, m_currency, m_content);
    m_body = new QStackedWidget(history);
    m_view = new QTableView(m_body);
    m_view->setObjectName(QStringLiteral("cashRows"));
    m_view->setModel(m_model);
    auto* delegate =
            RecordRowDelegate::deleteOnly(LedgioLocalizations::t(m_language, QStringLiteral("delete")), m_view);
    m_view->setItemDelegate(delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    QPalette rows = m_view->palette();
    // Only a light palette gets the two card colours; a lightness of 255 (white) passes, while one
    // of 128 or less keeps the row colours it has.
    if (rows.color(QPalette::Base).lightness() > 128) {
        rows.setColor(QPalette::Base, LedgioTheme::colour(ColourRole::Card));
        rows.setColor(QPalette::AlternateBase, LedgioTheme::colour(ColourRole::CardSubtle));
    }
    m_view->setPalette(rows);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have one fixed height, so the table need not measure the contents of each row in a long
    // history.
    m_view->verticalHeader()->setDefaultSectionSize(56);
    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(24);
    LedgioTheme::setSheet(header, QStringLiteral("QHeaderView::section { background: @primaryTint; color: @primaryDeep; border: none;"
                                         " padding: 6px 8px; font-weight: bold; }"));
    header->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // The reason column absorbs the width the others leave. Date and amount stay fixed and get
    // their sizes from sizeColumns().
    header->setSectionResizeMode(CashTransactionListModel::ReasonColumn, QHeaderView::Stretch);
    header->resizeSection(CashTransactionListModel::BadgeColumn, kBadgeWidth);
    header->resizeSection(CashTransactionListModel::ActionsColumn, kActionsWidth);
    m_view->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("transactions_history")));
    // Resize events of the table's visible area go to the viewport, not to this screen, so
    // eventFilter() has to watch it.
    m_view->viewport()->installEventFilter(this);
    // Amounts scrolled into sight, or rows the header learns later, may be wider.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { sizeColumns(true); });
    connect(m_view->verticalHeader(), &QHeaderView::sectionCountChanged, this, [this] { sizeColumns(true); });
    // The delete button in a row and the row action with the Delete key both end in
    // confirmDelete(), so the same checks and question apply to either way.
    connect(delegate, &RecordRowDelegate::deleteRequested, this,
            [this](const QModelIndex& index) { confirmDelete(index.row()); });
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    RecordTableView::addRowAction(m_view, LedgioLocalizations::t(m_language, QStringLiteral("delete")),
                                  QKeySequence::Delete, [this](int row) { confirmDelete(row); });
    m_body->addWidget(m_view);
    m_empty = new DesktopEmptyHint(
            QStringLiteral("🧾\n") + LedgioLocalizations::t(m_language, QStringLiteral("no_transactions")), m_body);
    m_empty->setObjectName(QStringLiteral("emptyHint"));
    m_body->addWidget(m_empty);
    historyColumn->addWidget(m_body, 1);
    areas->addWidget(history, 1);

    column->addLayout(areas, 1);
    layout()->addWidget(m_content);
    // Keyboard focus goes from cash in to cash out and then into the history.
    setTabOrder(m_cashIn, m_cashOut);
    setTabOrder(m_cashOut, m_view);
    // The order matters: refresh() loads the rows and the figures first, and sizeColumns() can
    // then measure the amounts that are in sight.
    refresh();
    sizeColumns();
}

// The card gets the parent that `value` has on entry, so that parent is read before the label is
// moved into the card. The name of the card limits the border and background rule to the card
// itself.
QWidget* CashBoxScreen::boxCard(const QString& label, QLabel* value, const QColor& color)
{
    auto* card = new QFrame(value->parentWidget());
    card->setObjectName(QStringLiteral("boxCard"));
    card->setStyleSheet(QStringLiteral("QFrame#boxCard { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                       "QFrame#boxCard QLabel { background: transparent; border: none; }")
                            .arg(rgba(color, 0.08), rgba(color, 0.20)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(2);
    value->setParent(card);
    QFont bold = value->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    value->setFont(bold);
    value->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    auto* caption = plainLabel(label, card);
    QFont small = caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    caption->setFont(small);
    LedgioTheme::setSheet(caption, QStringLiteral("color: @mutedText;"));
    column->addWidget(value);
    column->addWidget(caption);
    return card;
}

// Only reacts to the resize and passes the event on to the base class, so the table still handles
// it. Here the columns are sized afresh, without keeping an earlier wider amount.
bool CashBoxScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (m_view && watched == m_view->viewport() && event->type() == QEvent::Resize)
        sizeColumns();
    return QWidget::eventFilter(watched, event);
}

void CashBoxScreen::sizeColumns(bool keepWider)
{
    // An amount in sight is never cut: its column takes the width of the
    // widest amount shown and of its heading, and grows as wider ones are
    // scrolled into sight (only the rows on screen are measured, whatever
    // the length of the list). The date shares the rest with the reason
    // 2 : 3, never cut short either; the reason takes what is left and
    // elides a long text, whole in its tooltip.
    QHeaderView* header = m_view->horizontalHeader();
    // Starts from the width of the heading, which is therefore the least the column can get even
    // when the list is empty.
    int amountWidth = header->sectionSizeHint(CashTransactionListModel::AmountColumn);
    // With keepWider the present width is a second lower bound. Without it, a column widened by a
    // long amount that is no longer in sight can shrink again.
    if (keepWider)
        amountWidth = std::max(amountWidth, header->sectionSize(CashTransactionListModel::AmountColumn));
    // The size hint depends on the font and style of the table, so the option is filled from the
    // table before the delegate is asked.
    QStyleOptionViewItem option;
    option.initFrom(m_view->viewport());
    option.font = m_view->font();
    const auto [first, last] = ShownRowHeights::rowsInSight(m_view);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, CashTransactionListModel::AmountColumn);
        amountWidth = std::max(amountWidth, m_view->itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    // With a viewport of 900 and an amount of 120, 900 - 48 - 48 - 120 leaves 684: the date gets
    // 273 and the reason the remaining 411. A viewport too narrow for the other columns gives 0
    // rather than a negative width.
    const int shared =
            std::max(0, m_view->viewport()->width() - kBadgeWidth - kActionsWidth - amountWidth);
    // The sample has the shape of a full date and time, so its width in the current font plus 24
    // pixels is the least the date column gets, even when two fifths of the rest is less.
    const int dateWidth = m_view->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + 24;
    header->resizeSection(CashTransactionListModel::DateColumn, std::max(shared * 2 / 5, dateWidth));
    header->resizeSection(CashTransactionListModel::AmountColumn, amountWidth);
}

QString CashBoxScreen::balanceText() const
{
    return m_balance->text();
}

QString CashBoxScreen::salesText() const
{
    return m_salesTotal->text();
}

QString CashBoxScreen::expensesText() const
{
    return m_expensesTotal->text();
}

QString CashBoxScreen::countText() const
{
    return m_count->text();
}

QString CashBoxScreen::emptyText() const
{
    // Goes by the page now showing, so it follows the last refresh() and not the list directly.
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

// Expects a finished build, since it writes to the labels and the model made there. It does not
// save, so it can be called when the lists were changed elsewhere.
void CashBoxScreen::refresh()
{
    m_model->reload();
    const double cash = balance();
    m_balance->setText(shownMoney(cash, m_currency));
    m_salesTotal->setText(shownMoney(CashTransaction::salesTotal(m_sales), m_currency));
    m_expensesTotal->setText(shownMoney(CashTransaction::expensesTotal(m_expenses), m_currency));
    m_count->setText(QString::number(m_cash.size()));
    // Money can only be taken out while the box holds some; this is worked out again after each
    // movement, so the button comes back with the next cash in.
    m_cashOut->setEnabled(CashTransaction::hasMoney(cash));
    m_body->setCurrentWidget(m_cash.empty() ? static_cast<QWidget*>(m_empty) : m_view);
}

// The common end of adding and deleting. The list must already be changed when this runs, since
// both the figures and the save callback work from it; an empty callback is skipped.
void CashBoxScreen::changed()
{
    refresh();
    if (m_onSave)
        m_onSave();
}

// The sheet runs on after this method returns and may outlast the screen. Its callbacks therefore
// hold a guarded pointer, and the language and currency are copied so that they do not depend on
// the screen.
void CashBoxScreen::showAdd(bool isIn)
{
    QPointer<CashBoxScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    detached(showAdaptiveSheet(this, [self, language, currency, isIn](QWidget* sheet) -> QWidget* {
        // The sheet gets a function for the balance, not a number, so it reads the value at the
        // moment it asks. Once the screen is gone the function answers 0.
        return new CashMovementSheet(
            language, isIn, currency, [self] { return self ? self->balance() : 0.0; },
            [self](Record movement) {
                // With the screen gone there is no list to reach through it, so the movement is
                // dropped without being recorded.
                if (!self)
                    return;
                CashTransaction::record(self->m_cash, std::move(movement));
                self->changed();
            },
            sheet);
    }));
}

// Takes a row of the table as a position in the cash list, so the model must keep its rows in the
// order of that list. A position outside the list, such as -1 from an invalid index, does nothing.
void CashBoxScreen::confirmDelete(int position)
{
    if (position < 0 || position >= static_cast<int>(m_cash.size()))
        return;
    const Record asked = m_cash[static_cast<std::size_t>(position)];
    // Tested before the question is asked, with the balance as it is now. A refusal shows the
    // insufficient balance message and no dialog opens.
    if (!CashTransaction::canDelete(asked, balance())) {
        showAppSnack(this, SnackBar::coloured(LedgioLocalizations::t(m_language, QStringLiteral("insufficient_balance")),
                                              SnackBar::kFailure));
        return;
    }
    QPointer<CashBoxScreen> self(this);
    // The dialog is given the list and the position, and the callback only has to redraw and save.
    // The guard covers a screen that is destroyed while the question is open.
    auto* dialog = ConfirmDeleteDialog::askToRemove(this, m_language, m_cash, position, [self] {
        if (self)
            self->changed();
    });
    dialog->setInformativeText(LedgioLocalizations::t(m_language, QStringLiteral("delete_transaction_confirm")));
}

}  // namespace ledgio
