/*
 * Shows personal income, expenses and the budget, and takes new entries and budgets from sheets.
 * Stored entries and those not yet written are kept in separate lists and joined into m_entries,
 * from which rebuild() derives the figures and panels by replacing the whole body. Loading, adding
 * an entry and setting the budget each run as a coroutine that updates these members first and
 * rebuilds afterwards. Callbacks and coroutines hold the page through a QPointer, because it can
 * close while they wait.
 */
#include "personal/screens/personal_dashboard.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/local_day.h"
#include "core/number_text.h"
#include "kit/desktop_action_button.h"
#include "kit/desktop_empty_hint.h"
#include "kit/desktop_kpi_row.h"
#include "kit/desktop_layout.h"
#include "kit/desktop_panel.h"
#include "kit/desktop_topbar.h"
#include "kit/elided_label.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/shell_panels.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "personal/debt_format.h"
#include "personal/personal_entries_service.h"
#include "personal/personal_entry.h"
#include "personal/personal_figures.h"
#include "personal/screens/debts_list_screen.h"
#include "personal/screens/expense_donut.h"
#include "personal/screens/personal_entry_sheet.h"
#include "personal/screens/personal_widgets.h"
#include "kit/plain_label.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace ledgio {

namespace {

// Functions and not constants, so the theme is asked each time a body is built instead of once at
// start-up.
QRgb kTeal() { return LedgioTheme::rgb(ColourRole::Primary); }
QRgb kGreen() { return LedgioTheme::rgb(ColourRole::Success); }
QRgb kRed() { return LedgioTheme::rgb(ColourRole::Danger); }
QRgb kBlue() { return LedgioTheme::rgb(ColourRole::Blue); }

// The width hint is ignored so that the columns of a table follow their stretch factors and not
// their texts. A label that must show its full text, such as those in budgetBar(), has to set
// another size policy afterwards.
QLabel* cell(const QString& text, QWidget* parent, const QString& name = {}, bool header = false)
{
    auto* label = plainLabel(text, parent);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (!name.isEmpty())
        label->setObjectName(name);
    LedgioTheme::setSheet(label, header ? QStringLiteral("color: @mutedText; border: none; background: transparent;")
                                : QStringLiteral("color: @text; border: none; background: transparent;"));
    return label;
}

}  // namespace

PersonalDashboard::PersonalDashboard(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_lang(state.language()), m_currency(state.currency())
{
    setObjectName(QStringLiteral("PersonalDashboard"));
    setAccessibleName(ptr(m_lang, QStringLiteral("personalAccounts")));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setAccessibleName(accessibleName());
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);
    // The first body is built before the load has answered, so the page has its layout from the
    // start and resizing always finds panels to arrange.
    rebuild();

    // A new language or currency needs only a rebuild from the entries in memory, without reading
    // the store again.
    personal_ui::followLanguageAndCurrency(this, m_state, m_lang, m_currency, [this] { rebuild(); });
    // Changes made elsewhere go through a full reload, since the entries in memory no longer match
    // the store.
    connect(&PersonalEntriesService::instance(), &PersonalEntriesService::changedElsewhere, this,
            [this] { detached(reload()); });
    detached(reload());
}

// Reads the book and replaces the stored entries and the budget. Entries still waiting to be
// written stay in m_unsaved and are joined in again, so a reload does not drop them from the page.
QCoro::Task<> PersonalDashboard::reload()
{
    QPointer<PersonalDashboard> self(this);
    // Each call takes the next number, and only the latest may use its answer. If load 1 is still
    // waiting when load 2 starts, m_loadRun is 2, so load 1 returns without touching anything, in
    // whichever order they finish.
    const int run = ++m_loadRun;
    ServiceOutcome<PersonalBook> book = co_await PersonalEntriesService::instance().load();
    if (!self || run != m_loadRun)
        co_return;
    if (book.ok()) {
        m_stored = std::move(book.value->entries);
        joinEntries();
        m_budget = book.value->budget;
        rebuild();
    } else {
        // A failed load changes no entries and no budget, so the page keeps showing what it had
        // and only the message appears.
        showAppSnack(this, SnackBar::coloured(failureText(ptr(m_lang, QStringLiteral("load_failed")), book.failure),
                                              SnackBar::kFailure));
    }
    // Set after a failure too: it means that a load has ended, not that it succeeded. An overtaken
    // load never gets here, so loaded() comes from the latest one.
    m_hasLoaded = true;
    Q_EMIT loaded();
}

// Has to run after each change to m_unsaved or m_stored and before rebuild(), which reads only
// m_entries. Waiting entries come first, then the stored ones.
void PersonalDashboard::joinEntries()
{
    // The entries shown share their records with those they join.
    m_entries = sharedCopy(m_unsaved);
    appendShared(m_entries, m_stored);
}

// Joins what went wrong, given by the caller, with the reason for it. Two kinds of failure have
// their own wording and any other gets the general one about the store.
QString PersonalDashboard::failureText(const QString& lead, ServiceFailure failure) const
{
    QString reason;
    if (failure == ServiceFailure::Unreadable)
        reason = ptr(m_lang, QStringLiteral("entries_unreadable"));
    else if (failure == ServiceFailure::ChangedElsewhere)
        reason = ptr(m_lang, QStringLiteral("entries_outdated"));
    else
        reason = ptr(m_lang, QStringLiteral("store_failed"));
    return lead + QLatin1Char(' ') + reason;
}

// Builds a complete new body from the current members and then swaps it in. Nothing in the old
// body is updated in place, so a widget from it must not be kept across this call.
void PersonalDashboard::rebuild()
{
    setLayoutDirection(m_lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // Serves the tiles and the choice of panels here. The panel builders make their own figures
    // from the same two members, which must not change while the body is being built.
    const PersonalFigures figures(m_entries, m_budget);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("dashboardBody"));
    auto* centre = new QHBoxLayout(body);
    centre->setContentsMargins(24, 16, 24, 24);
    // Limits the content to kMaxWidth on a wide window, while the body around it still fills the
    // scroll area.
    auto* columnHolder = new QWidget(body);
    columnHolder->setMaximumWidth(kMaxWidth);
    centre->addWidget(columnHolder, 1);
    auto* column = new QVBoxLayout(columnHolder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    column->addWidget(backLink(columnHolder), 0, Qt::AlignLeading);

    QPointer<PersonalDashboard> self(this);
    const auto openNotifications = ShellPanels::notificationsOpener(this, m_state, QStringLiteral("personal"));
    const auto openSettings = ShellPanels::settingsOpener(this, m_state);
    // Taken when the body is built, so the date shown moves on only with a rebuild.
    const QDate today = localDay(Clock::now());
    column->addWidget(new DesktopTopbar(GlyphIcon::make(QStringLiteral("👤"), QColor::fromRgba(kTeal())),
                                       ptr(m_lang, QStringLiteral("personalAccounts")),
                                       ptr(m_lang, QStringLiteral("overview")), today, openNotifications, openSettings,
                                       QString(), columnHolder));

    // One test colours both the icon and the tile: red once the budget is exceeded, blue until
    // then.
    const ColourRole budgetColour = figures.overBudget() ? ColourRole::Danger : ColourRole::Blue;
    const QList<DesktopKpi> kpis = {
        {ptr(m_lang, QStringLiteral("balance")), isolatedLtr(shownMoney(figures.balance(), m_currency)),
         GlyphIcon::make(QStringLiteral("👛"), QColor::fromRgba(kTeal())), ColourRole::Primary, {}},
        {ptr(m_lang, QStringLiteral("income")), isolatedLtr(shownMoney(figures.totalIncome(), m_currency)),
         GlyphIcon::make(QStringLiteral("↓"), QColor::fromRgba(kGreen())), ColourRole::Success, {}},
        {ptr(m_lang, QStringLiteral("expense")), isolatedLtr(shownMoney(figures.totalExpense(), m_currency)),
         GlyphIcon::make(QStringLiteral("↑"), QColor::fromRgba(kRed())), ColourRole::Danger, {}},
        {ptr(m_lang, QStringLiteral("budget")), isolatedLtr(figures.budgetFigure()),
         GlyphIcon::make(QStringLiteral("🐷"), LedgioTheme::colour(budgetColour)), budgetColour, QStringLiteral("budget")},
    };
    // Only the budget tile carries a key. The others have an empty one, which the handler ignores.
    column->addWidget(new DesktopKpiRow(kpis,
                                        [self](const QString& key) {
                                            if (self && key == QLatin1String("budget"))
                                                self->openBudgetSheet();
                                        },
                                        columnHolder));

    // The bar and the chart are left out when they would have nothing to show. The panels between
    // them are always there, even with no entries.
    if (figures.hasBudget())
        column->addWidget(budgetBar(columnHolder));

    m_panels.build(column, recentPanel(), 1, quickActionsPanel());
    if (figures.hasExpenses())
        column->addWidget(chartPanel());
    column->addStretch(1);

    // Read before the swap, because taking the old body out changes the scroll bar's range.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // Taken out first, because setWidget() would delete the old body at once. It is deleted later,
    // from the event loop, so a handler of one of its widgets can finish if it was what led to
    // this rebuild.
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(body);
    if (old)
        old->deleteLater();
    // The new panels know nothing of the current width until this call. It comes before the scroll
    // position is put back, since the arrangement affects how high the body is. If the new body is
    // shorter, the scroll bar limits the position to its own range.
    arrangePanels();
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// The arrow is part of the text and is not mirrored by the layout, so it is chosen by language to
// point back in either direction.
QWidget* PersonalDashboard::backLink(QWidget* parent)
{
    const bool rtl = m_lang == QLatin1String("ar");
    auto* back = new QPushButton((rtl ? QStringLiteral("→  ") : QStringLiteral("←  "))
                                     + ptr(m_lang, QStringLiteral("choose_service")),
                                 parent);
    back->setObjectName(QStringLiteral("backLink"));
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(back, QStringLiteral("QPushButton#backLink { color: @primary; font-weight: bold; border: none;"
                                       " background: transparent; padding: 4px 0; }"
                                       "QPushButton#backLink:hover, QPushButton#backLink:focus { text-decoration: underline; }"));
    QPointer<PersonalDashboard> self(this);
    connect(back, &QPushButton::clicked, this, [self] {
        if (self)
            Navigator::closeRoute(self);
    });
    return back;
}

// Called only when there is a budget. Whether the bar is red is decided by budgetBarFull(), while
// the tile above asks overBudget(); a change to one does not move the other.
QWidget* PersonalDashboard::budgetBar(QWidget* parent)
{
    const PersonalFigures figures(m_entries, m_budget);
    const bool full = figures.budgetBarFull();
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("budgetBar"));
    card->setProperty("full", full);
    LedgioTheme::setSheet(card, QStringLiteral("QFrame#budgetBar { background: @card; border: 1px solid @divider; border-radius: 14px; }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("budgetIcon"));
    icon->setPixmap(GlyphIcon::make(QStringLiteral("🐷"), QColor::fromRgba(full ? kRed() : kTeal())).pixmap(22, 22));
    icon->setStyleSheet(QStringLiteral("border: none;"));
    row->addWidget(icon);
    auto* label = cell(ptr(m_lang, QStringLiteral("monthlyBudget")), card, QStringLiteral("budgetLabel"));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    label->setStyleSheet(QStringLiteral("font-weight: bold; border: none;"));
    row->addWidget(label);
    auto* bar = new QProgressBar(card);
    bar->setObjectName(QStringLiteral("budgetProgress"));
    bar->setRange(0, 1000);
    // The ratio is shown in thousandths, finer than whole percents: 0.4567 becomes 456.7 and is
    // rounded to 457. QProgressBar ignores a value outside its range, so the ratio has to lie
    // between 0 and 1.
    bar->setValue(int(std::lround(figures.budgetRatio() * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(10);
    // The theme's colour name is put in first and then resolved by setSheet(), together with the
    // other names in the sheet.
    LedgioTheme::setSheet(bar, QStringLiteral("QProgressBar { background: @divider; border: none; border-radius: 5px; }"
                                      "QProgressBar::chunk { background: %1; border-radius: 5px; }")
                           .arg(full ? QStringLiteral("@danger") : QStringLiteral("@success")));
    bar->setProperty("colour", QColor::fromRgba(full ? kRed() : kGreen()).name());
    row->addWidget(bar, 1);
    auto* text = cell(isolatedLtr(figures.budgetBarText(m_currency)), card, QStringLiteral("budgetBarText"));
    text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(text);
    return card;
}

// Shows either a hint or a small table. The table is made of separate row layouts, so its columns
// line up only because the header and every row use the same margins and the same stretches.
QWidget* PersonalDashboard::recentPanel()
{
    const PersonalFigures figures(m_entries, m_budget);
    const auto recent = figures.recent();
    QWidget* content = nullptr;
    if (recent.empty()) {
        content = new DesktopEmptyHint(ptr(m_lang, QStringLiteral("noTransactions")));
        content->setObjectName(QStringLiteral("noTransactions"));
    } else {
        content = new QWidget;
        content->setObjectName(QStringLiteral("recentEntries"));
        auto* rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        // Dates and amounts read left to right in every language: their
        // columns are aligned by the page's direction, not by their text's.
        const bool rtl = m_lang == QLatin1String("ar");
        const Qt::Alignment leading = Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const Qt::Alignment trailing = Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight);
        // The stretches 2, 3 and 2 set the column widths: of 700 pixels left after margins and
        // gaps, about 200 go to the date, 300 to the description and 200 to the amount. Header and
        // rows both go through here, so they cannot drift apart.
        const auto addColumns = [leading, trailing](QHBoxLayout* row, QLabel* date, QWidget* description,
                                                    QLabel* amount) {
            date->setAlignment(leading);
            row->addWidget(date, 2);
            row->addWidget(description, 3);
            amount->setAlignment(trailing);
            row->addWidget(amount, 2);
        };
        auto* header = new QHBoxLayout;
        header->setContentsMargins(8, 0, 8, 0);
        auto* descriptionHeader = cell(ptr(m_lang, QStringLiteral("description")), content, {}, true);
        descriptionHeader->setAlignment(leading);
        addColumns(header, cell(ptr(m_lang, QStringLiteral("date")), content, {}, true), descriptionHeader,
                   cell(ptr(m_lang, QStringLiteral("amount")), content, {}, true));
        rows->addLayout(header);
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        LedgioTheme::setSheet(divider, QStringLiteral("color: @divider;"));
        rows->addWidget(divider);
        // The figures return positions and not entries. They are valid for m_entries as it was
        // when the figures were made, so the list must not be changed inside this loop.
        for (const std::size_t position : recent) {
            const Record& entry = m_entries[position];
            const bool income = PersonalEntry::isIncome(entry);
            auto* row = new QWidget(content);
            row->setObjectName(QStringLiteral("recentRow"));
            row->setMinimumHeight(36);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 4, 8, 4);
            const QString dateText = PersonalEntry::dateText(entry);
            // A dash stands for a date that cannot be shown. It has no reading direction to
            // protect, so it is passed on as it is.
            auto* date = cell(dateText == QStringLiteral("—") ? dateText : isolatedLtr(dateText), row,
                              QStringLiteral("recentDate"));
            auto* description = new QWidget(row);
            auto* descriptionLine = new QHBoxLayout(description);
            descriptionLine->setContentsMargins(0, 0, 0, 0);
            descriptionLine->setSpacing(6);
            auto* arrow = cell(income ? QStringLiteral("↓") : QStringLiteral("↑"), description,
                               QStringLiteral("recentArrow"));
            // The arrow keeps its own width and the description takes the rest, shortened when it
            // does not fit.
            arrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            LedgioTheme::setSheet(arrow, income ? QStringLiteral("color: @success; font-weight: bold; border: none;")
                                                : QStringLiteral("color: @danger; font-weight: bold; border: none;"));
            descriptionLine->addWidget(arrow);
            auto* text = new ElidedLabel(isolatedText(PersonalEntry::descriptionText(entry, m_lang)), description);
            text->setObjectName(QStringLiteral("recentDescription"));
            text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            descriptionLine->addWidget(text, 1);
            auto* amount = cell(isolatedLtr(PersonalEntry::amountText(entry, m_currency)), row,
                                QStringLiteral("recentAmount"));
            LedgioTheme::setSheet(amount, income ? QStringLiteral("color: @success; font-weight: bold; border: none;")
                                                 : QStringLiteral("color: @danger; font-weight: bold; border: none;"));
            addColumns(line, date, description, amount);
            // Gives the row one name with date, description and amount together. It uses the full
            // description even when the visible one is shortened, and the texts without the
            // isolation used for display.
            row->setAccessibleName(dateText + QStringLiteral(", ") + PersonalEntry::descriptionText(entry, m_lang)
                                   + QStringLiteral(", ") + PersonalEntry::amountText(entry, m_currency));
            rows->addWidget(row);
        }
    }
    auto* panel = new DesktopPanel(ptr(m_lang, QStringLiteral("lastTransactions")),
                                   GlyphIcon::make(QStringLiteral("🧾"), QColor::fromRgba(kTeal())), content);
    panel->setObjectName(QStringLiteral("recentPanel"));
    return panel;
}

QWidget* PersonalDashboard::quickActionsPanel()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QPointer<PersonalDashboard> self(this);
    // The reference capture is enough, because the helper is used only within this method. The
    // actions passed in outlive it and therefore capture self by value.
    const auto add = [&](const QString& name, const QString& label, const QString& glyph, QRgb colour,
                         std::function<void()> action) {
        auto* button = new DesktopActionButton(label, GlyphIcon::make(glyph, QColor::fromRgba(colour)),
                                               QColor::fromRgba(colour), std::move(action), content);
        button->setProperty("action", name);
        column->addWidget(button);
    };
    // The same sheet serves income and expense; the type passed here decides which kind of entry
    // it makes.
    add(QStringLiteral("addIncome"), ptr(m_lang, QStringLiteral("addIncome")), QStringLiteral("↓"), kGreen(), [self] {
        if (self)
            self->openAddSheet(QString::fromLatin1(PersonalEntry::kIncome));
    });
    add(QStringLiteral("addExpense"), ptr(m_lang, QStringLiteral("addExpense")), QStringLiteral("↑"), kRed(), [self] {
        if (self)
            self->openAddSheet(QString::fromLatin1(PersonalEntry::kExpense));
    });
    add(QStringLiteral("setBudget"), ptr(m_lang, QStringLiteral("setBudget")), QStringLiteral("🐷"), kBlue(), [self] {
        if (self)
            self->openBudgetSheet();
    });
    add(QStringLiteral("debts"), dtr(m_lang, QStringLiteral("debts")), QStringLiteral("⇄"), kTeal(), [self] {
        if (self)
            detached(self->openDebts());
    });
    auto* panel = new DesktopPanel(ptr(m_lang, QStringLiteral("quickActions")),
                                   GlyphIcon::make(QStringLiteral("⚡"), LedgioTheme::colour(ColourRole::Warning)), content);
    panel->setObjectName(QStringLiteral("quickActionsPanel"));
    return panel;
}

// Called only when there are expenses. The chart is made anew with each body, so it needs no way
// to take new figures.
QWidget* PersonalDashboard::chartPanel()
{
    const PersonalFigures figures(m_entries, m_budget);
    auto* donut = new ExpenseDonut(figures.expenseSlices(), m_lang, m_currency);
    auto* panel = new DesktopPanel(ptr(m_lang, QStringLiteral("charts")),
                                   GlyphIcon::make(QStringLiteral("📊"), QColor::fromRgba(kTeal())), donut);
    panel->setObjectName(QStringLiteral("chartPanel"));
    return panel;
}

bool PersonalDashboard::panelsSideBySide() const
{
    return m_panels.sideBySide();
}

// The 48 is the 24 pixels on each side that rebuild() sets as the body's margins, and the two have
// to change together. A page 1000 pixels wide leaves 952 for the panels.
void PersonalDashboard::arrangePanels()
{
    // The width the panels may take: the page's, within its margins.
    m_panels.arrange(width() - 48);
}

// The panels may have to change between side by side and stacked, which depends on the new width,
// so they are arranged on every resize without building a new body.
void PersonalDashboard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangePanels();
}

void PersonalDashboard::openAddSheet(const QString& type)
{
    QPointer<PersonalDashboard> self(this);
    const QString lang = m_lang;
    const QString currency = m_currency;
    // The outer lambda captures nothing and gets everything as parameters. A coroutine copies its
    // parameters into its own frame, while captures would live in the temporary lambda, which is
    // gone after this statement although the sheet is still open.
    detached([](QPointer<PersonalDashboard> self, QString lang, QString currency, QString type) -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await showAdaptiveSheet(self, [self, lang, currency, type](QWidget* sheet) -> QWidget* {
            return new PersonalEntrySheet(lang, currency, type,
                                          [self](Record entry, PersonalEntrySheet* opened) {
                                              // The sheet does not write by itself. It hands over
                                              // the entry and a pointer to itself, so addEntry()
                                              // can close it when the write has ended.
                                              if (self)
                                                  detached(self->addEntry(std::move(entry), opened));
                                          },
                                          sheet);
        });
    }(self, lang, currency, type));
}

void PersonalDashboard::openBudgetSheet()
{
    QPointer<PersonalDashboard> self(this);
    // Built like openAddSheet(), with values passed as parameters for the same reason. The sheet
    // starts from the budget as it is now, and a reload while it is open does not alter what it
    // shows.
    detached([](QPointer<PersonalDashboard> self, QString lang, QString currency, double budget) -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await showAdaptiveSheet(self, [self, lang, currency, budget](QWidget* sheet) -> QWidget* {
            return new PersonalBudgetSheet(lang, currency, budget,
                                           [self](double value, PersonalBudgetSheet* opened) {
                                               if (self)
                                                   detached(self->setBudget(value, opened));
                                           },
                                           sheet);
        });
    }(self, m_lang, m_currency, m_budget));
}

// Puts the entry among the unsaved ones and sends all of these, so that entries left from an
// earlier failure are tried again with the new one. Stored or not, the entry appears on the page
// and the sheet closes.
QCoro::Task<> PersonalDashboard::addEntry(Record entry, QPointer<PersonalEntrySheet> sheet)
{
    QPointer<PersonalDashboard> self(this);
    // A copy goes into the list, because the entry is needed again below to decide on the budget
    // warning. New entries go to the front.
    m_unsaved.insert(m_unsaved.begin(), entry);
    // Remembers how many were sent, because the list can grow during the await.
    const std::size_t writing = m_unsaved.size();
    const ServiceOutcome<> written = co_await PersonalEntriesService::instance().addEntries(m_unsaved);
    if (!self)
        co_return;
    std::optional<QString> failure;
    // After a failure m_unsaved is left untouched, and the next entry takes it along.
    if (!written.ok())
        failure = failureText(ptr(m_lang, QStringLiteral("entry_not_saved")), written.failure);
    if (!failure) {
        // Written, with any that waited: they are stored now.
        const auto written = m_unsaved.end() - std::ptrdiff_t(std::min(writing, m_unsaved.size()));
        // New entries are put in front, so those sent stand at the end. With two sent and a third
        // added meanwhile, the list is c, b, a: the last two, b and a, move to the front of
        // m_stored and c goes on waiting. The limit by the current size keeps the start within the
        // list if it has become shorter.
        m_stored.insert(m_stored.begin(), written, m_unsaved.end());
        m_unsaved.erase(written, m_unsaved.end());
    }
    // Stored or waiting for the next write, the entry is in the list.
    joinEntries();
    rebuild();
    // The sheet may have been closed by the user during the write, so its pointer is tested apart
    // from the page's.
    if (sheet) {
        sheet->setWorking(false);
        Navigator::closeRoute(sheet, QVariant(true));
    }
    // Made after joinEntries(), so the budget check counts the new entry.
    const PersonalFigures figures(m_entries, m_budget);
    if (failure)
        showAppSnack(this, SnackBar::coloured(*failure, SnackBar::kFailure));
    else if (PersonalEntry::isExpense(entry) && figures.overBudget())
        showAppSnack(this, SnackBar::coloured(ptr(m_lang, QStringLiteral("budgetWarning")), kRed()));
    Q_EMIT changeEnded();
}

// Unlike addEntry(), nothing is kept after a failure: m_budget takes the new value only once it is
// written, so the page shows the stored budget until then.
QCoro::Task<> PersonalDashboard::setBudget(double budget, QPointer<PersonalBudgetSheet> sheet)
{
    QPointer<PersonalDashboard> self(this);
    const ServiceOutcome<> written = co_await PersonalEntriesService::instance().setBudget(budget);
    if (!self)
        co_return;
    std::optional<QString> failure;
    if (!written.ok())
        failure = failureText(ptr(m_lang, QStringLiteral("budget_not_saved")), written.failure);
    // Lifted on both outcomes, as the sheet has to accept input again if it stays open.
    if (sheet)
        sheet->setWorking(false);
    if (failure) {
        // The dialog stays open with the figure typed, to try again.
        showAppSnack(this, SnackBar::coloured(*failure, SnackBar::kFailure));
    } else {
        m_budget = budget;
        rebuild();
        if (sheet)
            Navigator::closeRoute(sheet, QVariant(true));
    }
    // Sent after success and failure alike; it says that the attempt is over, not that the budget
    // changed.
    Q_EMIT changeEnded();
}

// Waits until the debts page closes and then signals it. The result of that page is not used,
// since the figures here come only from the entries and the budget.
QCoro::Task<> PersonalDashboard::openDebts()
{
    QPointer<PersonalDashboard> self(this);
    Navigator* navigator = Navigator::of(this);
    // Without a navigator above the page there is nowhere to open the list, so the method ends
    // before making the screen and sends no signal.
    if (!navigator)
        co_return;
    co_await navigator->push(new DebtsListScreen(m_state));
    if (self)
        Q_EMIT debtsClosed();
}

}  // namespace ledgio
