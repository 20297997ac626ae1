/*
 * Shows the contracts as a table under three summary cards and carries out add, edit, delete and
 * open on its rows. build() makes the widgets and ends in refresh(), which reloads the model and
 * fills the cards from that model's summary. A row number from the table serves as an index into
 * the held contract list, and the handlers swap it at once for the record's id, which stays right
 * when positions move. Add, edit and delete change the held list first, refresh the screen, then
 * call saveContracts, whose callback leads to saved() and from there to m_onChanged.
 */
#include "institution/screens/inst_contracts_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/contract_finance.h"
#include "institution/contract_list_model.h"
#include "institution/inst_fields.h"
#include "institution/screens/contract_sheet.h"
#include "institution/screens/contract_widgets.h"
#include "institution/screens/inst_contract_detail_screen.h"
#include "institution/screens/inst_screen_kit.h"
#include "kit/desktop_kpi_cards.h"
#include "kit/desktop_kpi_row.h"
#include "kit/desktop_layout.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/open_screens.h"
#include "kit/page_title_bar.h"
#include "kit/record_row_delegate.h"
#include "kit/record_table_view.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace ledgio {

namespace {

// The rows of the list, with a red border around an expired contract.
class ContractRowDelegate : public RecordRowDelegate
{
public:
    using RecordRowDelegate::RecordRowDelegate;

    // Runs once per cell, so the border is put together from pieces: each cell of an expired row
    // draws its stretch of the top and bottom lines, and the two end cells add the vertical sides.
    // With three columns, the middle cell draws two lines and the outer ones three each.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class paints first, so that the cell's background and content cannot cover the
        // border.
        RecordRowDelegate::paint(painter, option, index);
        if (!index.data(ContractListModel::ExpiredRole).toBool())
            return;
        // The view hands the same painter on from cell to cell; without save and restore the red
        // pen would carry over into later ones.
        painter->save();
        painter->setPen(QPen(LedgioTheme::colour(ColourRole::Danger), 2));
        // One pixel is taken off at the top and bottom to leave the 2 pixel pen room inside the
        // cell. A cell 52 pixels high starting at y 0 gets its lines at y 1 and y 50.
        const QRect cell = option.rect.adjusted(0, 1, 0, -1);
        painter->drawLine(cell.topLeft(), cell.topRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        // The row's two ends: the first column at the start edge, the last
        // at the end edge.
        const bool rtl = option.direction == Qt::RightToLeft;
        // This is a model column, so the sides land on the ends of the row as long as the header
        // keeps the model's column order.
        const int last = index.model()->columnCount() - 1;
        // In a right-to-left layout column 0 stands at the right, so its side moves to the right
        // edge, and that of the last column to the left.
        if (index.column() == 0)
            painter->drawLine(rtl ? cell.topRight() : cell.topLeft(), rtl ? cell.bottomRight() : cell.bottomLeft());
        if (index.column() == last)
            painter->drawLine(rtl ? cell.topLeft() : cell.topRight(), rtl ? cell.bottomLeft() : cell.bottomRight());
        painter->restore();
    }
};

// Pushes the page, waits until the push ends and then runs `closed`. The callback is taken by
// value because the coroutine may be suspended long after its caller has returned.
QCoro::Task<> openDetailOver(QWidget* context, QWidget* page, std::function<void()> closed)
{
    QPointer<QWidget> guard(context);
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        // The caller made the page without a parent, so with no navigator to take it, it has to be
        // deleted here.
        delete page;
        co_return;
    }
    co_await navigator->push(page);
    // The screen may have been destroyed while the page was open; the callback runs just when it
    // still exists.
    if (guard && closed)
        closed();
}

}  // namespace

InstContractsScreen::InstContractsScreen(RecordLists& lists, AppState& state, std::function<void()> onChanged,
                                         ContractDoors doors, QWidget* parent)
    : QWidget(parent), m_lists(lists), m_state(state), m_onChanged(std::move(onChanged)), m_doors(std::move(doors))
{
    m_openForms = new OpenScreens(lists, this);
    setObjectName(QStringLiteral("instContractsScreen"));
    // build() must have run before the first refresh(), which uses the model, the cards and the
    // stack without checking them for null.
    inst::followState(this, m_state, m_language, m_currency, [this] { build(); });
    connect(&m_lists, &RecordLists::loaded, this, &InstContractsScreen::refresh);
    connect(&m_lists, &RecordLists::saveFinished, this, &InstContractsScreen::refresh);
}

InstContractsScreen::~InstContractsScreen() = default;

// Reached from the callbacks handed to saveContracts. This screen is refreshed before m_onChanged
// runs, so a listener finds it up to date.
void InstContractsScreen::saved()
{
    refresh();
    if (m_onChanged)
        m_onChanged();
}

// Assigns each widget pointer that the other methods use before the closing refresh() reads them.
// A new widget member used in refresh() has to be set above that call.
void InstContractsScreen::build()
{
    QVBoxLayout* column = inst::renewPage(this, m_state, m_language, m_currency, m_content);
    const auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    auto* title = new PageTitleBar(t("contracts"), {}, QString(), m_content);
    m_add = title->addAddButton(t("add_contract"), QStringLiteral("addContractButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { showAdd(); });
    column->addWidget(title);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(10);
    auto* cardsHolder = new QVBoxLayout();
    cardsHolder->setContentsMargins(0, 0, 0, 0);
    content->addLayout(cardsHolder);
    m_cards = new DesktopKpiCards(cardsHolder, m_content);

    m_model = new ContractListModel(m_lists.list(ContractWidgets::contractsWord()), m_language, m_currency, m_content);
    m_body = new QStackedWidget(m_content);
    auto* rows = new RecordTableView(m_model, ContractListModel::ActionsColumn, 52, true, m_language, m_body);
    rows->setObjectName(QStringLiteral("contractRows"));
    rows->setAccessibleName(t("contracts"));
    // The period is read whole: its column takes the width its dates need.
    RecordTableView::fitToRowsInSight(rows, ContractListModel::PeriodColumn);
    auto* delegate = new ContractRowDelegate(t("edit"), t("delete"), rows);
    rows->setItemDelegate(delegate);
    // The delegate reports a model index while the handlers want a row, so its signals are sent on
    // as the table's own. Whichever of the two an edit or delete starts from, the same connection
    // below handles it.
    connect(delegate, &RecordRowDelegate::editRequested, rows,
            [rows](const QModelIndex& index) { Q_EMIT rows->editRequested(index.row()); });
    connect(delegate, &RecordRowDelegate::deleteRequested, rows,
            [rows](const QModelIndex& index) { Q_EMIT rows->deleteRequested(index.row()); });
    connect(rows, &RecordTableView::editRequested, this, [this](int row) { showAdd(row); });
    connect(rows, &RecordTableView::deleteRequested, this, [this](int row) { deleteContract(row); });
    connect(rows, &RecordTableView::openRequested, this, [this](int row) { openDetail(row); });
    m_view = rows;
    m_body->addWidget(m_view);
    m_empty = inst::emptyHint(QStringLiteral("📄\n") + t("no_contracts"), m_body);
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    column->addLayout(content, 1);
    layout()->addWidget(m_content);
    setTabOrder(m_add, m_view);
    refresh();
}

QStringList InstContractsScreen::cardTexts() const
{
    return m_cards->texts();
}

// The hint keeps its text while hidden, so the stack's current page decides: an empty result means
// that the table is in view.
QString InstContractsScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

void InstContractsScreen::refresh()
{
    const auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    // The cards and the choice of page below read the model's summary, so the reload has to come
    // before them.
    m_model->reload();
    const ContractFinance::Summary& summary = m_model->summary();
    // With 3 active contracts out of 5 the second card reads "3 / 5". It goes through isolatedLtr
    // because the two numbers could otherwise change places in right-to-left text.
    m_cards->show({DesktopKpi{t("total_contract_value"), isolatedLtr(shownMoney(summary.totalValue, m_currency)),
                              GlyphIcon::make(QStringLiteral("📄"), LedgioTheme::colour(ColourRole::Accent)),
                              ColourRole::Accent, QString()},
                   DesktopKpi{t("contracts"), isolatedLtr(QStringLiteral("%1 / %2").arg(summary.active).arg(summary.count)),
                              GlyphIcon::make(QStringLiteral("✔"), LedgioTheme::colour(ColourRole::SuccessText)),
                              ColourRole::SuccessText, QString()},
                   DesktopKpi{t("contract_status_expiring"), QString::number(summary.expiring),
                              GlyphIcon::make(QStringLiteral("⚠"), LedgioTheme::colour(ColourRole::WarningText)),
                              ColourRole::WarningText, QString()}});
    // The cast gives both branches a common type, since QLabel and QTableView pointers do not
    // convert to each other.
    m_body->setCurrentWidget(summary.count == 0 ? static_cast<QWidget*>(m_empty) : m_view);
}

// Without a row the sheet starts a new contract; with one it edits that record. A row outside the
// list opens nothing: with 4 contracts, 0 to 3 pass, while -1 and 4 return.
void InstContractsScreen::showAdd(std::optional<int> row)
{
    const RecordList& contracts = m_lists.list(ContractWidgets::contractsWord());
    if (row && (*row < 0 || *row >= static_cast<int>(contracts.size())))
        return;
    const DateTime now = Clock::now();
    const Record* edited = row ? &contracts[static_cast<std::size_t>(*row)] : nullptr;
    const std::string id = edited ? textOf(*edited, "id") : std::string();
    // In the save callback an empty id means a new contract, so editing a record without an id
    // would insert a second one.
    if (edited && id.empty())
        return;
    // For a new contract `edited` is null and is passed on as such, so valueFieldText, startOf and
    // endOf have to accept null.
    const ContractFinance::ContractInput start{
            edited ? inst::text(*edited, "client") : QString(),
            edited ? inst::text(*edited, "phone") : QString(),
            edited ? inst::text(*edited, "title") : QString(),
            ContractFinance::valueFieldText(edited),
            ContractFinance::startOf(edited, now),
            ContractFinance::endOf(edited),
            edited && booleanOf(*edited, "monthlyRecurring")};
    const QString heading = LedgioLocalizations::t(m_language, edited ? QStringLiteral("edit") : QStringLiteral("add_contract"));
    // While the sheet is open a pull waits, so the contract is saved into
    // the list it was read from.
    QPointer<InstContractsScreen> self(this);
    // Naming the members inside the [=] lambda would capture `this`. With local copies it reaches
    // the screen through `self` alone, which turns null when the screen is destroyed.
    const QString language = m_language;
    const QString currency = m_currency;
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        auto* form = new ContractSheet(language, currency, heading, start, [self, id](const ContractFinance::ContractInput& input) {
            if (!self)
                return;
            const QString word = ContractWidgets::contractsWord();
            bool changed = false;
            if (id.empty()) {
                changed = !self->m_lists.insert(word, ContractFinance::buildContract(input, nullptr)).empty();
            } else {
                // The payments and the id are those of the contract as it
                // stands now, whatever the sheet was opened on.
                changed = self->m_lists.update(word, id, [&input](Record& contract) {
                    const Record current = contract;
                    contract = ContractFinance::buildContract(input, &current);
                });
            }
            // When insert returns an empty result or update reports no change, there is nothing to
            // show or save.
            if (!changed)
                return;
            self->refresh();
            ContractWidgets::saveContracts(self->m_lists, self, self->m_language, [self] {
                if (self)
                    self->saved();
            });
        }, sheet);
        if (self)
            self->m_openForms->hold(form);
        return form;
    });
}

// Removes the contract from the held list and shows the result before the save has ended; saved()
// follows from the callback.
void InstContractsScreen::deleteContract(int row)
{
    const RecordList& contracts = m_lists.list(ContractWidgets::contractsWord());
    if (row < 0 || row >= static_cast<int>(contracts.size()))
        return;
    // The id is kept as a string of its own, so it does not depend on the list entry that remove()
    // takes away.
    const std::string id = textOf(contracts[static_cast<std::size_t>(row)], "id");
    if (id.empty() || m_lists.remove(ContractWidgets::contractsWord(), id) == 0)
        return;
    refresh();
    QPointer<InstContractsScreen> self(this);
    ContractWidgets::saveContracts(m_lists, this, m_language, [self] {
        if (self)
            self->saved();
    });
}

// The detail page is given the id and not the row, since deleting row 0 would turn row 3 into row
// 2. It also receives m_onChanged itself, so its changes can be reported without passing through
// saved().
void InstContractsScreen::openDetail(int row)
{
    const RecordList& contracts = m_lists.list(ContractWidgets::contractsWord());
    if (row < 0 || row >= static_cast<int>(contracts.size()))
        return;
    const std::string id = textOf(contracts[static_cast<std::size_t>(row)], "id");
    if (id.empty())
        return;
    QPointer<InstContractsScreen> self(this);
    // Nothing here waits for the page to close; the refresh comes from the callback, which checks
    // through `self` that the screen still exists.
    detached(openDetailOver(this, new InstContractDetailScreen(m_lists, id, m_state, m_onChanged, m_doors), [self] {
        if (self)
            self->refresh();
    }));
}

}  // namespace ledgio
