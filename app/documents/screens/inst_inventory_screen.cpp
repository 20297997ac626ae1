/*
 * Shows the stock with its figures and lets the user search, add, edit and delete products.
 * build() makes the whole content and runs again when the language, the currency or the right to
 * see buy values changes, carrying the products and the search text over. load() puts the store's
 * products into the model, and refresh() derives the figures and the choice between rows and hint
 * from that model. Adding, editing and deleting do not touch the model themselves: they lead back
 * to load(), where a run number drops results that a newer load has overtaken.
 */
#include "documents/screens/inst_inventory_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "documents/inst_inventory_service.h"
#include "documents/inst_product_list_model.h"
#include "documents/inst_product_rules.h"
#include "documents/inst_texts.h"
#include "documents/screens/inst_product_sheet.h"
#include "kit/keyboard_habits.h"
#include "kit/busy_page.h"
#include "kit/confirm_delete_dialog.h"
#include "kit/desktop_layout.h"
#include "kit/page_title_bar.h"
#include "kit/record_table_view.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "kit/plain_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// One fixed text for both hidden figures, so that its length tells nothing about the amount.
const QString kHidden = QStringLiteral("•••••• 🔒");

// One figure of the header panel: its label over its value.
QLabel* figureTile(QGridLayout* grid, int row, int column, const QString& glyph, const QString& label,
                   const QString& name, QWidget* parent, Qt::LayoutDirection direction)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(name + QStringLiteral("Tile"));
    // The selector names this one tile, "#figureCountTile" for the name "figureCount", so the
    // background and the rounded corners are not passed on to the labels inside it.
    tile->setStyleSheet(QStringLiteral("#%1 { background: rgba(255, 255, 255, 38); border-radius: 12px; }")
                                .arg(tile->objectName()));
    auto* column_ = new QVBoxLayout(tile);
    column_->setContentsMargins(14, 10, 14, 10);
    auto* caption = plainLabel(glyph + QStringLiteral("  ") + label, tile);
    caption->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 220);"));
    auto* value = plainLabel(QString(), tile, name);
    QFont font = value->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    value->setFont(font);
    value->setStyleSheet(QStringLiteral("color: white;"));
    // A figure begins with digits: kept under its caption, at the start.
    alignAtStart(value, direction);
    column_->addWidget(caption);
    column_->addWidget(value);
    grid->addWidget(tile, row, column);
    return value;
}

}  // namespace

InstInventoryScreen::InstInventoryScreen(AppState& state, QWidget* parent)
    : QWidget(parent),
      m_state(state)
{
    setObjectName(QStringLiteral("instInventoryScreen"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    build();
    connect(&m_state, &AppState::changed, this, [this] {
        // Compares with what build() last stored, so other changes of the state leave the page
        // alone. A new role matters only if it changes the right to see buy values.
        if (m_state.language() != m_language || m_state.currency() != m_currency
            || InstProductRules::seesBuyValues(m_state.role()) != m_seesBuyValues) {
            build();
            // The rebuilt page already shows the products it carried over; this reads the store
            // again behind them.
            detached(load());
        }
    });
    detached(load());
}

// Replaces everything below the outer layout, so that layout must exist before the first call. The
// members pointing at widgets and at the model are all set anew here, and a pointer taken from
// them earlier must not be kept across a rebuild.
void InstInventoryScreen::build()
{
    m_language = m_state.language();
    m_currency = m_state.currency();
    m_seesBuyValues = InstProductRules::seesBuyValues(m_state.role());
    setLayoutDirection(m_state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    std::vector<InstProduct> kept;
    QString search;
    // Null on the first run, when there is nothing to carry over. Later the products are copied
    // out before the old content goes, because the old model is its child and is deleted with it.
    if (m_content) {
        kept = m_model->products();
        search = m_search->text();
        layout()->removeWidget(m_content);
        // Deleted only once control is back in the event loop, so a handler of the old widgets
        // that is still running can finish.
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new PageTitleBar(itr(m_language, QStringLiteral("inst_products")), {}, QString(), m_content);
    m_add = title->addAddButton(itr(m_language, QStringLiteral("add_product")), QStringLiteral("addProductButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { showAdd(); });
    column->addWidget(title);

    m_pages = new QStackedWidget(m_content);
    m_pages->addWidget(busyPage(QString(), m_pages));

    auto* page = new QWidget(m_pages);
    auto* content = new QVBoxLayout(page);
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(10);
    auto* panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("stockFigures"));
    LedgioTheme::setSheet(panel, QStringLiteral("#stockFigures { background: @primary; border-radius: 16px; }"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(10);
    const Qt::LayoutDirection direction = m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
    m_count = figureTile(grid, 0, 0, QStringLiteral("📦"), itr(m_language, QStringLiteral("products_count")),
                         QStringLiteral("figureCount"), panel, direction);
    m_sell = figureTile(grid, 0, 1, QStringLiteral("💰"), itr(m_language, QStringLiteral("stock_value_sell")),
                        QStringLiteral("figureSell"), panel, direction);
    m_buy = figureTile(grid, 1, 0, QStringLiteral("🛒"), itr(m_language, QStringLiteral("stock_value_buy")),
                       QStringLiteral("figureBuy"), panel, direction);
    m_profit = figureTile(grid, 1, 1, QStringLiteral("📈"), itr(m_language, QStringLiteral("expected_profit")),
                          QStringLiteral("figureProfit"), panel, direction);
    content->addWidget(panel);

    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setProperty("notInput", true);
    m_search->setPlaceholderText(QStringLiteral("🔍  ") + itr(m_language, QStringLiteral("search")));
    m_search->setAccessibleName(itr(m_language, QStringLiteral("search")));
    m_search->setClearButtonEnabled(true);
    content->addWidget(m_search);

    // Takes the language, the currency and the right to see buy values when it is made, which is
    // why a change of one of them rebuilds the page.
    m_model = new InstProductListModel(m_language, m_currency, m_seesBuyValues, m_content);
    // A second stack inside the page: it swaps the rows for the hint while the figures and the
    // search field stay in view, so a search without a match can still be changed.
    m_body = new QStackedWidget(page);
    auto* rows = new RecordTableView(m_model, InstProductListModel::ActionsColumn, 60, false, m_language, m_body);
    rows->setObjectName(QStringLiteral("productRows"));
    rows->setAccessibleName(itr(m_language, QStringLiteral("inst_products")));
    connect(rows, &RecordTableView::editRequested, this, [this](int row) { showEdit(row); });
    connect(rows, &RecordTableView::deleteRequested, this, [this](int row) { confirmDelete(row); });
    m_view = rows;
    m_body->addWidget(m_view);
    m_empty = plainLabel(QStringLiteral("📦\n") + itr(m_language, QStringLiteral("no_products")), m_body,
                         QStringLiteral("emptyHint"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey; font-size: 15pt;"));
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    m_pages->addWidget(page);
    column->addWidget(m_pages, 1);
    layout()->addWidget(m_content);
    // Connected once the figures, the model and the inner stack exist, since refresh() uses them
    // all and setting the kept text below can already fire this.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model->setSearch(text);
        refresh();
    });
    m_search->setText(search);
    // Set directly as well, because textChanged is not sent when the kept text equals the field's
    // present one, as with an empty search.
    m_model->setSearch(search);
    m_model->setProducts(std::move(kept));
    // Page 0 is the busy page and page 1 the content, in the order they were added. A rebuild
    // during the first load stays on the busy page; a later one goes straight to the products
    // carried over.
    m_pages->setCurrentIndex(m_loading ? 0 : 1);
    setTabOrder(m_add, m_search);
    setTabOrder(m_search, m_view);
    KeyboardHabits::leadToResults(m_search, m_view);
    refresh();
}

void InstInventoryScreen::refresh()
{
    // The figures come from the whole list and the choice of page below from the rows the search
    // leaves. With 10 products and 2 matches the count still reads 10.
    const auto figures = InstProductRules::figuresOf(m_model->products());
    m_count->setText(QString::number(figures.count));
    m_sell->setText(isolatedLtr(shownMoney(figures.sellValue, m_currency)));
    m_buy->setText(m_seesBuyValues ? isolatedLtr(shownMoney(figures.buyValue, m_currency)) : kHidden);
    m_profit->setText(m_seesBuyValues ? isolatedLtr(shownMoney(figures.profit, m_currency)) : kHidden);
    m_body->setCurrentWidget(m_model->shownCount() == 0 ? static_cast<QWidget*>(m_empty) : m_view);
}

QString InstInventoryScreen::figureText(const QString& which) const
{
    // A name other than the first three gives the profit. The label's own text is returned, so a
    // hidden figure comes back as kHidden.
    const QLabel* label = which == QLatin1String("count") ? m_count
                          : which == QLatin1String("sell") ? m_sell
                          : which == QLatin1String("buy")  ? m_buy
                                                            : m_profit;
    return label->text();
}

QString InstInventoryScreen::emptyText() const
{
    // Looks at the inner stack alone, which is on the hint from the first build() on, even while
    // the busy page covers it. isLoading() tells that state apart.
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

QTableView* InstInventoryScreen::view() const
{
    return m_view;
}

QCoro::Task<> InstInventoryScreen::load()
{
    QPointer<InstInventoryScreen> self(this);
    const quint64 run = ++m_loadRun;
    ServiceOutcome<std::vector<InstProduct>> products = co_await InstInventoryService::instance().active();
    // The page is tested first, because m_loadRun belongs to it. An overtaken run leaves without
    // sending loaded().
    if (!self || run != m_loadRun)
        co_return;
    // Cleared after a failed read too, so the busy page gives way to the hint or to the earlier
    // rows. It is not set again by later loads.
    m_loading = false;
    // A store that could not be read leaves the products shown as they were.
    if (products.ok())
        m_model->setProducts(std::move(*products.value));
    else
        showAppSnack(this, SnackBar::coloured(itr(m_language, QStringLiteral("products_read_failed")), SnackBar::kFailure));
    m_empty->setText(QStringLiteral("📦\n")
                     + itr(m_language, products.ok() ? QStringLiteral("no_products") : QStringLiteral("products_read_failed")));
    m_pages->setCurrentIndex(1);
    refresh();
    Q_EMIT loaded();
}

void InstInventoryScreen::showAdd()
{
    // Until the first load ends the model has no products to hand to the sheet.
    if (m_loading)
        return;
    QPointer<InstInventoryScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    // A copy, because a load or a rebuild may replace the model's list while the sheet is open.
    // The lambdas below hold values and the guarded pointer, not the screen itself.
    const std::vector<InstProduct> loaded = m_model->products();
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new InstProductSheet(language, currency, std::nullopt, loaded, std::string(), [self] {
            if (self)
                detached(self->load());
        }, sheet);
    });
}

void InstInventoryScreen::showEdit(int row)
{
    const InstProduct* product = m_model->shownAt(row);
    if (!product)
        return;
    QPointer<InstInventoryScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    const std::vector<InstProduct> loaded = m_model->products();
    // Copied out of the model for the same reason: the pointer is good only until the list
    // changes.
    const InstProduct existing = *product;
    const std::string actor = InstProductRules::editActor(m_state.role(), m_state.currentUserName());
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new InstProductSheet(language, currency, existing, loaded, actor, [self] {
            if (self)
                detached(self->load());
        }, sheet);
    });
}

void InstInventoryScreen::confirmDelete(int row)
{
    const InstProduct* product = m_model->shownAt(row);
    if (!product)
        return;
    QPointer<InstInventoryScreen> self(this);
    // The id is kept and not the row, since rows can shift while the dialog is open. If a reload
    // puts a new product at row 0, the one asked about at row 3 moves to row 4, but its id still
    // finds it.
    const std::string id = product->id;
    auto* dialog = ConfirmDeleteDialog::ask(this, m_language, [self, id] {
        if (self)
            detached(self->remove(id));
    });
    dialog->setWindowTitle(itr(m_language, QStringLiteral("delete")));
    dialog->setText(itr(m_language, QStringLiteral("delete_product_confirm")));
    dialog->deleteButton()->setText(itr(m_language, QStringLiteral("delete")));
    dialog->cancelButton()->setText(itr(m_language, QStringLiteral("cancel")));
}

QCoro::Task<> InstInventoryScreen::remove(std::string id)
{
    QPointer<InstInventoryScreen> self(this);
    const std::string actor = InstProductRules::deleteActor(m_state.role(), m_state.currentUserName());
    const ServiceOutcome<> write = co_await InstInventoryService::instance().softDelete(std::move(id), actor);
    if (!self)
        co_return;
    if (write.ok()) {
        SnackBar bar;
        bar.message = itr(m_language, QStringLiteral("moved_to_trash"));
        showAppSnack(window(), bar);
    } else {
        // An unreadable store gets a message of its own; other failures share the general one.
        const bool unreadable = write.failure == ServiceFailure::Unreadable;
        showAppSnack(window(), SnackBar::coloured(itr(m_language, unreadable ? QStringLiteral("not_saved")
                                                                             : QStringLiteral("save_failed")),
                                                  SnackBar::kFailure));
    }
    // Sent before the list is read again, so a listener that needs the new rows has to wait for
    // loaded(). The reload follows a failed deletion too and brings the list back in line with the
    // store.
    Q_EMIT deleteFinished(write.ok());
    co_await load();
}

}  // namespace ledgio
