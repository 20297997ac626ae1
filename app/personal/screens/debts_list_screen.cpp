#include "personal/screens/debts_list_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/snack.h"
#include "personal/debt_format.h"
#include "personal/debts_service.h"
#include "personal/screens/add_debt_screen.h"
#include "personal/screens/debt_card.h"
#include "personal/screens/debt_dialogs.h"
#include "personal/screens/debt_detail_screen.h"
#include "personal/screens/debts_trash_screen.h"
#include "personal/screens/person_profile_screen.h"
#include "personal/screens/personal_widgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ledgio {

namespace {

using personal_ui::plainLabel;
using personal_ui::tint;

QString redBadgeStyle()
{
    return QStringLiteral("QLabel { background: %1; color: white; border-radius: 9px; padding: 0px 6px;"
                          " font-weight: bold; font-size: 11px; }")
        .arg(DebtPalette::owe().name());
}

}  // namespace

DebtsListScreen::DebtsListScreen(AppState& state, QWidget* parent)
    : DebtBookPage(state, QStringLiteral("debtsListScreen"), QStringLiteral("debts"), parent)
{
    m_urgentBadge = plainLabel(QString(), m_title, QStringLiteral("urgentBadge"));
    m_urgentBadge->setStyleSheet(redBadgeStyle());
    m_urgentBadge->setFixedHeight(20);
    m_urgentBadge->setMinimumWidth(20);
    m_urgentBadge->setAlignment(Qt::AlignCenter);
    m_urgentBadge->setToolTip(ptr(m_lang, QStringLiteral("urgent_tip")));
    m_urgentBadge->hide();
    m_title->addTrailing(m_urgentBadge);
    m_trashButton = personal_ui::titleButton(QStringLiteral("🗑"), dtr(m_lang, QStringLiteral("trash")),
                                             QStringLiteral("trashButton"), m_title);
    m_trashBadge = plainLabel(QString(), m_trashButton, QStringLiteral("trashBadge"));
    m_trashBadge->setStyleSheet(redBadgeStyle());
    m_trashBadge->setFixedHeight(18);
    m_trashBadge->setMinimumWidth(18);
    m_trashBadge->setAlignment(Qt::AlignCenter);
    m_trashBadge->hide();
    connect(m_trashButton, &QToolButton::clicked, this, [this] { detached(openTrash()); });
    m_title->addTrailing(m_trashButton);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("debtsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll = scroll;
    column()->addWidget(scroll, 1);

    m_addButton = new QPushButton(QStringLiteral("+"), this);
    m_addButton->setObjectName(QStringLiteral("addDebtButton"));
    m_addButton->setToolTip(dtr(m_lang, QStringLiteral("add_tooltip")));
    m_addButton->setAccessibleName(dtr(m_lang, QStringLiteral("add_tooltip")));
    m_addButton->setFixedSize(56, 56);
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                              " border-radius: 28px; font-size: 28px; font-weight: bold; }")
                                   .arg(DebtPalette::teal().name()));
    connect(m_addButton, &QPushButton::clicked, this, [this] { detached(openAdd()); });
    m_addButton->raise();
}

void DebtsListScreen::takeLanguage()
{
    m_urgentBadge->setToolTip(ptr(m_lang, QStringLiteral("urgent_tip")));
    m_trashButton->setToolTip(dtr(m_lang, QStringLiteral("trash")));
    m_trashButton->setAccessibleName(dtr(m_lang, QStringLiteral("trash")));
    m_addButton->setToolTip(dtr(m_lang, QStringLiteral("add_tooltip")));
    m_addButton->setAccessibleName(dtr(m_lang, QStringLiteral("add_tooltip")));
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

void DebtsListScreen::placeAddButton()
{
    const int margin = 24;
    const int x = layoutDirection() == Qt::RightToLeft ? width() - m_addButton->width() - margin : margin;
    m_addButton->move(x, height() - m_addButton->height() - margin);
    m_addButton->raise();
    if (m_trashBadge->isVisible()) {
        m_trashBadge->adjustSize();
        m_trashBadge->move(m_trashButton->width() - m_trashBadge->width(), 0);
    }
}

void DebtsListScreen::setFilter(DebtsListModel::Filter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    rebuild();
}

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
    placeAddButton();

    auto* scroll = static_cast<QScrollArea*>(m_scroll);
    const int scrolled = scroll->verticalScrollBar()->value();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("debtsBody"));
    auto* outer = new QHBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 96);
    auto* holder = new QWidget(body);
    holder->setMaximumWidth(880);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    outer->addStretch(1);
    outer->addWidget(holder, 100);
    outer->addStretch(1);
    column->addWidget(netBanner(data));
    column->addWidget(netCards(data));
    column->addWidget(sectionTabs());
    addSections(column, data);
    column->addStretch(1);
    scroll->setWidget(body);
    m_body = body;
    scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget* DebtsListScreen::netBanner(const DebtsData& data)
{
    const double net = data.netTotal();
    const QColor colour = DebtsListModel::netColour(net);
    auto* banner = new QFrame;
    banner->setObjectName(QStringLiteral("netBanner"));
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
    line->setWordWrap(true);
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
        frame->setStyleSheet(QStringLiteral("#%1 { background: palette(base); border: 1px solid #E0E0E0; border-radius: 14px; }")
                                 .arg(name));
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
        auto* amount = plainLabel(isolatedLtr(fmtMoney(total, currency)), frame, name + QStringLiteral("Total"));
        QFont large = amount->font();
        large.setBold(true);
        large.setPointSizeF(large.pointSizeF() * 1.35);
        amount->setFont(large);
        amount->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        figures->addWidget(amount);
        auto* counted = plainLabel(QStringLiteral("(%1)").arg(count), frame, name + QStringLiteral("Count"));
        counted->setStyleSheet(QStringLiteral("color: #757575;"));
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

QWidget* DebtsListScreen::sectionTabs()
{
    auto* tabs = new QWidget;
    tabs->setObjectName(QStringLiteral("filterTabs"));
    auto* row = new QHBoxLayout(tabs);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* group = new QButtonGroup(tabs);
    for (const auto filter : {DebtsListModel::Filter::All, DebtsListModel::Filter::Owe, DebtsListModel::Filter::Lend,
                              DebtsListModel::Filter::Done}) {
        auto* tab = new QPushButton(dtr(m_lang, DebtsListModel::filterKey(filter)), tabs);
        tab->setObjectName(QStringLiteral("filterTab%1").arg(static_cast<int>(filter)));
        tab->setCheckable(true);
        tab->setChecked(filter == m_filter);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        tab->setMinimumWidth(60);
        tab->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #424242; border: 1px solid #BDBDBD;"
                                          " border-radius: 16px; padding: 6px 10px; }"
                                          " QPushButton:checked { background: %1; color: white; border-color: %1; }")
                               .arg(DebtPalette::teal().name()));
        group->addButton(tab);
        connect(tab, &QPushButton::clicked, this, [this, filter] {
            // Redrawn after the click has ended: the tab belongs to the body it replaces.
            QMetaObject::invokeMethod(this, [this, filter] { setFilter(filter); }, Qt::QueuedConnection);
        });
        row->addWidget(tab, 1);
    }
    return tabs;
}

void DebtsListScreen::addSections(QVBoxLayout* column, const DebtsData& data)
{
    const std::vector<DebtsListModel::Group> groups = DebtsListModel::sections(data, m_filter);
    if (groups.empty()) {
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
        hint->setStyleSheet(QStringLiteral("color: #757575;"));
        inner->addWidget(hint);
        column->addWidget(empty);
        return;
    }
    QPointer<DebtsListScreen> self(this);
    for (const DebtsListModel::Group& group : groups) {
        const QString key = DebtsListModel::sectionKey(group.section);
        auto* header = plainLabel(dtr(m_lang, key), nullptr, QStringLiteral("sectionHeader"));
        header->setProperty("section", key);
        QFont bold = header->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.1);
        header->setFont(bold);
        header->setContentsMargins(4, 8, 4, 0);
        column->addWidget(header);
        for (const Debt& debt : group.debts) {
            const std::string id = debt.id;
            const std::string personId = debt.personId;
            DebtCard::Actions actions;
            actions.open = [self, personId] {
                if (self)
                    detached(self->openPage(new PersonProfileScreen(self->m_state, personId)));
            };
            actions.partialPayment = [self, id] {
                if (self)
                    detached(self->openPage(new DebtDetailScreen(self->m_state, id)));
            };
            actions.settle = [self, id] {
                if (self)
                    detached(self->settle(id));
            };
            actions.remind = [self] {
                if (self)
                    self->remind();
            };
            actions.remove = [self, id] {
                if (self)
                    detached(self->moveToTrash(id));
            };
            auto* card = new DebtCard(debt, data, m_lang, m_currency, std::move(actions));
            card->setProperty("section", key);
            column->addWidget(card);
        }
    }
}

void DebtsListScreen::setCardWorking(const std::string& id, bool working)
{
    if (!m_body)
        return;
    for (DebtCard* card : m_body->findChildren<DebtCard*>()) {
        if (card->debtId() == id)
            card->setWorking(working);
    }
}

QCoro::Task<> DebtsListScreen::settle(std::string id)
{
    QPointer<DebtsListScreen> self(this);
    setCardWorking(id, true);
    try {
        co_await m_service.markDone(id);
    } catch (const std::exception& error) {
        if (self) {
            setCardWorking(id, false);
            endFailedWrite(error);
        }
        co_return;
    }
    if (!self)
        co_return;
    co_await reload();
    if (self)
        Q_EMIT changeEnded();
}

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
    bool moved = false;
    try {
        moved = co_await m_service.trashDebt(id);
    } catch (const std::exception& error) {
        if (self) {
            setCardWorking(id, false);
            endFailedWrite(error);
        }
        co_return;
    }
    if (!self)
        co_return;
    co_await reload();
    if (!self)
        co_return;
    if (moved) {
        SnackBar bar = SnackBar::coloured(dtr(m_lang, QStringLiteral("moved_to_trash")), SnackBar::kTrash);
        bar.actionLabel = dtr(m_lang, QStringLiteral("undo"));
        bar.action = [self, id] {
            if (self)
                detached(self->undoTrash(id));
        };
        showAppSnack(this, bar);
    }
    Q_EMIT changeEnded();
}

QCoro::Task<> DebtsListScreen::undoTrash(std::string id)
{
    QPointer<DebtsListScreen> self(this);
    try {
        co_await m_service.restoreDebt(id);
    } catch (const std::exception& error) {
        if (self) {
            endFailedWrite(error);
        }
        co_return;
    }
    if (!self)
        co_return;
    co_await reload();
    if (self)
        Q_EMIT changeEnded();
}

void DebtsListScreen::remind()
{
    showAppSnack(this, SnackBar::coloured(dtr(m_lang, QStringLiteral("remind_set")), SnackBar::kSaved));
}

QCoro::Task<> DebtsListScreen::openTrash()
{
    QPointer<DebtsListScreen> self(this);
    auto* trash = new DebtsTrashScreen(m_state);
    auto changed = std::make_shared<bool>(false);
    connect(trash, &DebtsTrashScreen::bookChanged, this, [changed] { *changed = true; });
    const Navigator::Result result = co_await Navigator::of(this)->push(trash);
    if (!self)
        co_return;
    if (*changed || (result && result->toBool()))
        co_await reload();
}

QCoro::Task<> DebtsListScreen::openAdd()
{
    QPointer<DebtsListScreen> self(this);
    const Navigator::Result result = co_await Navigator::of(this)->push(new AddDebtScreen(m_state, std::nullopt));
    if (self && result && result->toBool())
        co_await reload();
}

QCoro::Task<> DebtsListScreen::openPage(QWidget* page)
{
    QPointer<DebtsListScreen> self(this);
    const Navigator::Result result = co_await Navigator::of(this)->push(page);
    if (self && result && result->toBool())
        co_await reload();
}

}  // namespace ledgio
