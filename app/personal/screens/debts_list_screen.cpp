/*
 * Shows the debts book as a net banner, two total cards, filter tabs and a list of rows, and runs
 * the changes started from a row. The snapshot in m_data feeds it: rebuild() makes the widgets
 * above the list anew and gives the model a copy, and showRows() swaps the list with the empty
 * state. A write marks its row as working, awaits the service, then reloads the book. Pages opened
 * on top are awaited too, and a true result brings a reload. The screen can be destroyed during
 * such a wait, so the coroutines check a guarded pointer afterwards.
 */
#include "personal/screens/debts_list_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "kit/block_meter.h"
#include "kit/emptied_layout.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/record_card_list.h"
#include "kit/snack.h"
#include "personal/debt_format.h"
#include "personal/debt_rows_model.h"
#include "personal/debts_service.h"
#include "personal/screens/add_debt_screen.h"
#include "personal/screens/debt_dialogs.h"
#include "personal/screens/debt_detail_screen.h"
#include "personal/screens/debts_trash_screen.h"
#include "personal/screens/person_profile_screen.h"
#include "personal/screens/personal_widgets.h"

#include "kit/choice_button.h"
#include "kit/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ledgio {

namespace {

using personal_ui::plainLabel;
using personal_ui::tint;

// The @owe colour is a theme token that Qt itself does not understand, so this sheet has to be
// applied through LedgioTheme::setSheet() and not through setStyleSheet().
QString redBadgeStyle()
{
    return QStringLiteral("QLabel { background: @owe; color: white; border-radius: 9px; padding: 0px 6px;"
                          " font-weight: bold; font-size: 11px; }");
}

}  // namespace

// Builds the lasting widgets once. The badges, the list and the empty state all start hidden, so
// the screen does not call the book empty before a snapshot has been read; rebuild() decides what
// appears.
DebtsListScreen::DebtsListScreen(AppState& state, QWidget* parent)
    : DebtBookPage(state, QStringLiteral("debtsListScreen"), QStringLiteral("debts"), parent)
{
    m_urgentBadge = plainLabel(QString(), m_title, QStringLiteral("urgentBadge"));
    LedgioTheme::setSheet(m_urgentBadge, redBadgeStyle());
    m_urgentBadge->setFixedHeight(20);
    // The minimum width equals the height, so a single digit keeps a compact badge while a longer
    // count can still widen it.
    m_urgentBadge->setMinimumWidth(20);
    m_urgentBadge->setAlignment(Qt::AlignCenter);
    m_urgentBadge->setToolTip(ptr(m_lang, QStringLiteral("urgent_tip")));
    m_urgentBadge->hide();
    m_title->addAfterTitle(m_urgentBadge);
    m_trashButton = personal_ui::titleButton(QStringLiteral("🗑"), dtr(m_lang, QStringLiteral("trash")),
                                             QStringLiteral("trashButton"), m_title);
    m_trashBadge = plainLabel(QString(), m_trashButton, QStringLiteral("trashBadge"));
    LedgioTheme::setSheet(m_trashBadge, redBadgeStyle());
    m_trashBadge->setFixedHeight(18);
    m_trashBadge->setMinimumWidth(18);
    m_trashBadge->setAlignment(Qt::AlignCenter);
    m_trashBadge->hide();
    connect(m_trashButton, &QToolButton::clicked, this, [this] { detached(openTrash()); });
    m_title->addTrailing(m_trashButton);

    // The banner, the totals and the filters over the rows, in one column
    // no wider than a reading width.
    auto* centre = personal_ui::readingColumn(column(), 880, QStringLiteral("debtsBody"), this);
    auto* inner = new QVBoxLayout(centre);
    // The bottom margin leaves room for the floating add button: its 56 pixels plus the 24 below
    // it make 80, so 88 keeps the last row 8 pixels clear of it.
    inner->setContentsMargins(16, 16, 16, 88);
    inner->setSpacing(12);
    m_top = new QWidget(centre);
    m_top->setObjectName(QStringLiteral("debtsTop"));
    auto* top = new QVBoxLayout(m_top);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(12);
    inner->addWidget(m_top);

    m_rows = new DebtRowsModel(this);
    const QColor owe = DebtPalette::owe();
    // The order of these actions matters: takeLanguage() renews their tooltips by position from a
    // list of keys in the same order. An action added or moved here has to be added or moved there
    // as well.
    m_list = new RecordCardList({{QStringLiteral("💸"), DebtPalette::soon(), dtr(m_lang, QStringLiteral("partial_payment"))},
                                 {QStringLiteral("🔔"), DebtPalette::teal(), dtr(m_lang, QStringLiteral("reminder_action"))},
                                 {QStringLiteral("✓"), DebtPalette::lend(), dtr(m_lang, QStringLiteral("settled"))},
                                 {QStringLiteral("✓"), DebtPalette::lend(), dtr(m_lang, QStringLiteral("recover"))},
                                 {QStringLiteral("🗑"), owe, dtr(m_lang, QStringLiteral("move_to_trash_q"))}},
                                true, DebtRowsModel::TrashAction, centre);
    m_list->setObjectName(QStringLiteral("debtsList"));
    m_list->setModel(m_rows);
    m_list->setAccessibleName(dtr(m_lang, QStringLiteral("debts")));
    m_list->setOpenText(dtr(m_lang, QStringLiteral("person_profile")));
    m_list->hide();
    connect(m_list, &RecordCardList::openRequested, this, [this](const QModelIndex& index) {
        // A row without a person gives an empty id, and opening it does nothing.
        const std::string personId = m_rows->personIdAt(index.row());
        if (!personId.empty())
            detached(openPage(new PersonProfileScreen(m_state, personId)));
    });
    connect(m_list, &RecordCardList::actionTriggered, this,
            [this](const QModelIndex& index, int action) { runAction(index, action); });
    inner->addWidget(m_list, 1);
    m_empty = emptyState();
    m_empty->setParent(centre);
    m_empty->hide();
    inner->addWidget(m_empty, 1);

    // The add button is in no layout, so it floats over the list; placeAddButton() has to move it
    // whenever the size or the direction of the page changes.
    m_addButton = new QPushButton(QStringLiteral("+"), this);
    m_addButton->setObjectName(QStringLiteral("addDebtButton"));
    m_addButton->setToolTip(dtr(m_lang, QStringLiteral("add_tooltip")));
    m_addButton->setAccessibleName(dtr(m_lang, QStringLiteral("add_tooltip")));
    m_addButton->setFixedSize(56, 56);
    m_addButton->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(m_addButton, QStringLiteral("QPushButton { background: @primary; color: white; border: none;"
                                              " border-radius: 28px; font-size: 28px; font-weight: bold; }"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { detached(openAdd()); });
    m_addButton->raise();
}

// Renews the texts that were set once in the constructor. The banner, cards, tabs and rows get
// theirs from the rebuild() at the end, which needs a snapshot to do anything.
void DebtsListScreen::takeLanguage()
{
    m_urgentBadge->setToolTip(ptr(m_lang, QStringLiteral("urgent_tip")));
    m_trashButton->setToolTip(dtr(m_lang, QStringLiteral("trash")));
    m_trashButton->setAccessibleName(dtr(m_lang, QStringLiteral("trash")));
    m_addButton->setToolTip(dtr(m_lang, QStringLiteral("add_tooltip")));
    m_addButton->setAccessibleName(dtr(m_lang, QStringLiteral("add_tooltip")));
    // The rows' texts and the empty state's follow the new language.
    QList<RecordCardDelegate::Action> actions = m_list->cardDelegate()->actions();
    // One key for each action, in the constructor's order. The loop runs over the actions, so this
    // array must never be shorter than their list.
    const char* keys[] = {"partial_payment", "reminder_action", "settled", "recover", "move_to_trash_q"};
    for (int i = 0; i < actions.size(); ++i)
        actions[i].tooltip = dtr(m_lang, QString::fromLatin1(keys[i]));
    m_list->cardDelegate()->setActions(actions);
    m_list->setAccessibleName(dtr(m_lang, QStringLiteral("debts")));
    m_list->setOpenText(dtr(m_lang, QStringLiteral("person_profile")));
    // The labels of the empty state take their text only when built, so a new one replaces the old
    // in the same place of the layout.
    QWidget* empty = emptyState();
    static_cast<QVBoxLayout*>(m_empty->parentWidget()->layout())->replaceWidget(m_empty, empty);
    // Visibility is copied only after replaceWidget() has given the new widget a parent; showing
    // it earlier would open it as a window of its own.
    empty->setVisible(m_empty->isVisible());
    m_empty->deleteLater();
    m_empty = empty;
    // Called here as well because rebuild() returns before placing anything while no snapshot is
    // loaded, and a new language can move the button to the other side.
    placeAddButton();
    rebuild();
}

void DebtsListScreen::showEvent(QShowEvent* event)
{
    DebtBookPage::showEvent(event);
    placeAddButton();
}

void DebtsListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

// Puts the add button 24 pixels from the bottom and from the left edge, or from the right edge in
// a right-to-left layout. On a page 900 wide, x is 24 in the first case and 900 - 56 - 24 = 820 in
// the second.
void DebtsListScreen::placeAddButton()
{
    const int margin = 24;
    const int x = layoutDirection() == Qt::RightToLeft ? width() - m_addButton->width() - margin : margin;
    m_addButton->move(x, height() - m_addButton->height() - margin);
    m_addButton->raise();
    // The trash badge also lies outside any layout, at the top right corner of its button. It
    // counts as visible only when the page is shown, so a count set earlier is placed by the call
    // from showEvent().
    if (m_trashBadge->isVisible()) {
        m_trashBadge->adjustSize();
        m_trashBadge->move(m_trashButton->width() - m_trashBadge->width(), 0);
    }
}

// Changes the filter from code or from a tab and ends in the same state either way. Only the model
// is filtered again; the banner and the cards stay, as their totals do not depend on the filter.
void DebtsListScreen::setFilter(DebtsListModel::Filter filter)
{
    if (m_filter == filter)
        return;
    // Stored before the tab is checked: checking it emits toggled, which calls this method again,
    // and the test above then ends that second call.
    m_filter = filter;
    if (m_tabs) {
        // The tab is found by position, so the enum values must match the order in which
        // sectionTabs() adds the buttons. A value out of range gives null and checks nothing.
        if (QAbstractButton* tab = m_tabs->buttons().value(static_cast<int>(filter)))
            tab->setChecked(true);
    }
    m_rows->setFilter(filter);
    showRows();
}

// Brings the whole screen in line with the snapshot and does nothing before the first one. It runs
// after a language change too, so it must be repeatable without losing the filter or the scroll
// position.
void DebtsListScreen::rebuild()
{
    if (!m_data)
        return;
    const DebtsData& data = *m_data;
    const int urgent = data.urgentCount();
    m_urgentBadge->setText(QString::number(urgent));
    m_urgentBadge->setVisible(urgent > 0);
    const int trashed = data.trashedCount();
    m_trashBadge->setText(QString::number(trashed));
    m_trashBadge->setVisible(trashed > 0);
    // The badge has to be placed again after its text changed, since a count going from 9 to 10
    // makes it wider and moves its left edge.
    placeAddButton();

    // The few widgets over the rows are built again; the rows are a model.
    auto* top = static_cast<QVBoxLayout*>(m_top->layout());
    emptyLayout(top);
    top->addWidget(netBanner(data));
    top->addWidget(netCards(data));
    top->addWidget(sectionTabs());

    // Refilling the model can move the view, so the position is kept and set again once the rows
    // are in. If the list became shorter, the scroll bar limits the value to its new range.
    const int scrolled = m_list->verticalScrollBar()->value();
    // The model shares ownership of a copy of its own, so its rows do not depend on m_data, which
    // may be replaced later.
    m_rows->show(std::make_shared<const DebtsData>(data), m_filter, m_lang, m_currency);
    showRows();
    m_list->verticalScrollBar()->setValue(scrolled);
    BlockMeter::markWhenWindowPainted(this, QStringLiteral("debts list shown"));
}

// Keeps exactly one of the list and the empty state visible. The model is asked after filtering,
// so a filter without matches shows the empty state even when the book holds debts.
void DebtsListScreen::showRows()
{
    const bool empty = m_rows->isEmpty();
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
}

// Takes one colour from the net total and uses it for the background, the border, the line and the
// figure, so that they agree. The banner is not updated later; rebuild() makes a new one.
QWidget* DebtsListScreen::netBanner(const DebtsData& data)
{
    const double net = data.netTotal();
    const QColor colour = DebtsListModel::netColour(net);
    auto* banner = new QFrame;
    banner->setObjectName(QStringLiteral("netBanner"));
    // The sheet names the banner by its object name, so the border and background do not spread to
    // the labels inside.
    banner->setStyleSheet(QStringLiteral("#netBanner { background: %1; border: 1px solid %2; border-radius: 14px; }")
                              .arg(tint(colour, 28), tint(colour, 90)));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 14, 16, 14);
    auto* texts = new QVBoxLayout;
    auto* title = plainLabel(QStringLiteral("⚖️ ") + dtr(m_lang, QStringLiteral("net_total")), banner, QStringLiteral("netTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto* line = plainLabel(DebtsListModel::netLine(net, m_lang, m_currency), banner, QStringLiteral("netLine"));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    wrapWithin(line);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    auto* figure = plainLabel(DebtsListModel::netFigure(net, m_currency), banner, QStringLiteral("netFigure"));
    QFont large = figure->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.7);
    figure->setFont(large);
    figure->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    row->addWidget(figure);
    return banner;
}

// Builds the owe and the lend card with one local function, so the two differ only in name, label,
// colour and figures. Equal stretch lets them share the width evenly.
QWidget* DebtsListScreen::netCards(const DebtsData& data)
{
    auto* cards = new QWidget;
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const auto card = [cards](const QString& name, const QString& label, const QColor& colour, double total,
                              int count, const QString& currency) {
        auto* frame = new QFrame(cards);
        frame->setObjectName(name);
        LedgioTheme::setSheet(frame, LedgioTheme::cardSheet(name));
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(14, 12, 14, 12);
        auto* pillRow = new QHBoxLayout;
        auto* pill = plainLabel(label, frame);
        pill->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px; padding: 1px 10px; }")
                                .arg(colour.name()));
        pillRow->addWidget(pill);
        pillRow->addStretch();
        column->addLayout(pillRow);
        auto* figures = new QHBoxLayout;
        // The labels' names derive from the card's, so the owe card holds "oweCardTotal" and
        // "oweCardCount".
        auto* amount = plainLabel(isolatedLtr(fmtMoney(total, currency)), frame, name + QStringLiteral("Total"));
        QFont large = amount->font();
        large.setBold(true);
        large.setPointSizeF(large.pointSizeF() * 1.35);
        amount->setFont(large);
        amount->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        figures->addWidget(amount);
        auto* counted = plainLabel(QStringLiteral("(%1)").arg(count), frame, name + QStringLiteral("Count"));
        LedgioTheme::setSheet(counted, QStringLiteral("color: @mutedText;"));
        figures->addWidget(counted);
        figures->addStretch();
        column->addLayout(figures);
        return frame;
    };
    row->addWidget(card(QStringLiteral("oweCard"), dtr(m_lang, QStringLiteral("card_owe")), DebtPalette::owe(),
                        data.totalOwe(), data.countOwe(), m_currency),
                   1);
    row->addWidget(card(QStringLiteral("lendCard"), dtr(m_lang, QStringLiteral("card_lend")), DebtPalette::lend(),
                        data.totalLend(), data.countLend(), m_currency),
                   1);
    return cards;
}

// Builds the tabs as an exclusive group, where checking one unchecks the others. They are made
// anew at each rebuild(), so the checked one is taken from m_filter.
QWidget* DebtsListScreen::sectionTabs()
{
    auto* tabs = new QWidget;
    tabs->setObjectName(QStringLiteral("filterTabs"));
    auto* row = new QHBoxLayout(tabs);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* group = new QButtonGroup(tabs);
    // The group belongs to the tabs widget and is destroyed with it; m_tabs is a guarded pointer
    // and turns null then, which setFilter() tests.
    m_tabs = group;
    for (const auto filter : {DebtsListModel::Filter::All, DebtsListModel::Filter::Owe, DebtsListModel::Filter::Lend,
                              DebtsListModel::Filter::Done}) {
        auto* tab = new ChoiceButton(dtr(m_lang, DebtsListModel::filterKey(filter)), tabs, ChoiceButton::Kind::Tab);
        tab->setObjectName(QStringLiteral("filterTab%1").arg(static_cast<int>(filter)));
        // Set before the toggled signal is connected, so building the tabs does not call
        // setFilter().
        tab->setChecked(filter == m_filter);
        // With its text width ignored and the same stretch for each, a tab gets an equal share of
        // the row whatever the length of its word in the current language.
        tab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        tab->setMinimumWidth(60);
        LedgioTheme::setSheet(tab, QStringLiteral("QPushButton { background: @card; color: @textSoft; border: 1px solid @borderStrong;"
                                          " border-radius: 16px; padding: 6px 10px; }"
                                          " QPushButton:checked { background: @primary; color: white; border-color: @primary; }"));
        group->addButton(tab);
        // Chosen by a click, a key or a screen reader's toggle alike.
        connect(tab, &QPushButton::toggled, this, [this, filter](bool on) {
            if (on)
                setFilter(filter);
        });
        row->addWidget(tab, 1);
    }
    return tabs;
}

// Returns a widget without a parent and with its texts fixed in the current language. The
// constructor and takeLanguage() each put it into the layout.
QWidget* DebtsListScreen::emptyState()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* inner = new QVBoxLayout(empty);
    inner->setContentsMargins(0, 40, 0, 40);
    auto* icon = plainLabel(QStringLiteral("👛"), empty);
    icon->setAlignment(Qt::AlignCenter);
    QFont huge = icon->font();
    huge.setPointSizeF(huge.pointSizeF() * 3.5);
    icon->setFont(huge);
    inner->addWidget(icon);
    auto* title = plainLabel(dtr(m_lang, QStringLiteral("no_debts")), empty, QStringLiteral("emptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    inner->addWidget(title);
    auto* hint = plainLabel(dtr(m_lang, QStringLiteral("no_debts_hint")), empty, QStringLiteral("emptyHint"));
    hint->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(hint, QStringLiteral("color: @mutedText;"));
    inner->addWidget(hint);
    inner->addStretch(1);
    return empty;
}

void DebtsListScreen::runAction(const QModelIndex& index, int action)
{
    // The id is taken from the row at once, because the row number may stand for another debt
    // after a reload. A row without a debt gives an empty id and is ignored.
    const std::string id = m_rows->debtIdAt(index.row());
    if (id.empty())
        return;
    switch (action) {
    case DebtRowsModel::PartialAction:
        detached(openPage(new DebtDetailScreen(m_state, id)));
        break;
    case DebtRowsModel::RemindAction:
        remind();
        break;
    // Settling and recovering are the same write, markDone().
    case DebtRowsModel::SettleAction:
    case DebtRowsModel::RecoverAction:
        detached(settle(id));
        break;
    case DebtRowsModel::TrashAction:
        detached(moveToTrash(id));
        break;
    default:
        break;
    }
}

void DebtsListScreen::setCardWorking(const std::string& id, bool working)
{
    m_rows->setWorking(id, working);
}
// The id is passed by value, as the coroutine outlives the call that started it and a reference
// could dangle. A failed write frees the card and skips the reload, since the book did not change.
QCoro::Task<> DebtsListScreen::settle(std::string id)
{
    QPointer<DebtsListScreen> self(this);
    setCardWorking(id, true);
    const ServiceOutcome<bool> settled = co_await m_service.markDone(id);
    if (!self)
        co_return;
    if (!settled.ok()) {
        setCardWorking(id, false);
        endFailedWrite(settled.failure);
        co_return;
    }
    co_await reload();
    if (self)
        Q_EMIT changeEnded();
}

// The card is marked as working before the question appears and stays so during it. Answering no
// frees the card and still emits changeEnded(), so a listener learns that the attempt is over.
QCoro::Task<> DebtsListScreen::moveToTrash(std::string id)
{
    QPointer<DebtsListScreen> self(this);
    setCardWorking(id, true);
    const bool sure = co_await confirmDelete(this, m_lang, dtr(m_lang, QStringLiteral("move_to_trash_q")));
    if (!self)
        co_return;
    if (!sure) {
        setCardWorking(id, false);
        Q_EMIT changeEnded();
        co_return;
    }
    const ServiceOutcome<bool> trashed = co_await m_service.trashDebt(id);
    if (!self)
        co_return;
    if (!trashed.ok()) {
        setCardWorking(id, false);
        endFailedWrite(trashed.failure);
        co_return;
    }
    // A write can succeed and still answer false. The list is reloaded in that case too, but the
    // message with its undo is shown only when the debt was moved.
    const bool moved = *trashed.value;
    co_await reload();
    if (!self)
        co_return;
    if (moved) {
        SnackBar bar = SnackBar::coloured(dtr(m_lang, QStringLiteral("moved_to_trash")), SnackBar::kTrash);
        bar.actionLabel = dtr(m_lang, QStringLiteral("undo"));
        // The snack may still be on screen after this page is gone, so the action keeps a guarded
        // pointer and its own copy of the id.
        bar.action = [self, id] {
            if (self)
                detached(self->undoTrash(id));
        };
        showAppSnack(this, bar);
    }
    Q_EMIT changeEnded();
}

// Runs from the snack's undo action, after moveToTrash() has ended. No card is marked as working
// here, because the debt has left the list by then.
QCoro::Task<> DebtsListScreen::undoTrash(std::string id)
{
    QPointer<DebtsListScreen> self(this);
    const ServiceOutcome<bool> restored = co_await m_service.restoreDebt(id);
    if (!self)
        co_return;
    if (!restored.ok()) {
        endFailedWrite(restored.failure);
        co_return;
    }
    co_await reload();
    if (self)
        Q_EMIT changeEnded();
}

void DebtsListScreen::remind()
{
    showAppSnack(this, SnackBar::coloured(dtr(m_lang, QStringLiteral("remind_set")), SnackBar::kSaved));
}

// Learns of changes in two ways, the bookChanged signal and the page's result, so a reload also
// follows when the trash closes without a result after a change.
QCoro::Task<> DebtsListScreen::openTrash()
{
    QPointer<DebtsListScreen> self(this);
    auto* trash = new DebtsTrashScreen(m_state);
    // The flag is shared with the connected lambda, which may live longer than this coroutine. The
    // connection is made before the push, so no change made on the page is missed.
    auto changed = std::make_shared<bool>(false);
    connect(trash, &DebtsTrashScreen::bookChanged, this, [changed] { *changed = true; });
    const Navigator::Result result = co_await Navigator::of(this)->push(trash);
    if (!self)
        co_return;
    if (*changed || (result && result->toBool()))
        co_await reload();
}

// Opens the form with no debt given. Closing it with no result or with false leaves the list as it
// is and spares a read.
QCoro::Task<> DebtsListScreen::openAdd()
{
    QPointer<DebtsListScreen> self(this);
    const Navigator::Result result = co_await Navigator::of(this)->push(new AddDebtScreen(m_state, std::nullopt));
    if (self && result && result->toBool())
        co_await reload();
}

// Shared by the person and debt pages. Their result must convert to true after a change, otherwise
// the list keeps showing the old snapshot.
QCoro::Task<> DebtsListScreen::openPage(QWidget* page)
{
    QPointer<DebtsListScreen> self(this);
    const Navigator::Result result = co_await Navigator::of(this)->push(page);
    if (self && result && result->toBool())
        co_await reload();
}

}  // namespace ledgio
