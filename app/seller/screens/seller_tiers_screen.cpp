/*
 * Shows the customers in a table that can be searched and read again. refresh() fetches the
 * customers and hands them to the model, and showList() then decides between the table and the
 * empty text; typing in the search field goes through the model to showList() as well. Until the
 * first successful read only the progress bar and the refresh button are on view. The data source
 * is held by reference and must outlive the screen.
 */
#include "seller/screens/seller_tiers_screen.h"
#include "seller/screens/seller_read_failure.h"

#include "kit/record_table_view.h"
#include "kit/keyboard_habits.h"
#include "kit/glyph_icon.h"
#include "l10n/app_localizations.h"
#include "seller/seller_customer_list_model.h"
#include "kit/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

// The language is copied into its member because the helper t and the model below still need the
// parameter. The widgets are all made before refresh() is started at the end, since that task runs
// at once up to its first real wait.
SellerTiersScreen::SellerTiersScreen(SellerDataSource& source, QString language, QString currency, QWidget* parent)
    : QWidget(parent), m_source(source), m_language(language)
{
    setObjectName(QStringLiteral("SellerTiersScreen"));
    const auto t = [&language](const char* key) {
        return LedgioLocalizations::t(language, QStringLiteral("seller_tiers"), QString::fromLatin1(key));
    };
    m_model = new SellerCustomerListModel(language, std::move(currency), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(t("search"));
    m_search->setAccessibleName(t("search"));
    m_search->setClearButtonEnabled(true);
    // The field's own clear button, named for screen readers.
    for (auto* clear : m_search->findChildren<QToolButton*>()) {
        clear->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("search.clear")));
        clear->setToolTip(clear->accessibleName());
    }
    // Added after the loop above on purpose: the line edit makes a tool button for this action
    // too, and the loop would otherwise name it as the clear button.
    QAction* sign = m_search->addAction(GlyphIcon::make(QStringLiteral("🔍"), Qt::gray), QLineEdit::LeadingPosition);
    sign->setText(t("search"));
    top->addWidget(m_search, 1);
    // The word beside the sign: a sign alone may be missing from the font.
    auto* reload = new QPushButton(GlyphIcon::make(QStringLiteral("⟳"), Qt::darkCyan), t("refresh"), this);
    reload->setObjectName(QStringLiteral("refreshButton"));
    reload->setToolTip(t("refresh"));
    reload->setAccessibleName(t("refresh"));
    top->addWidget(reload);
    layout->addLayout(top);

    m_loading = new QProgressBar(this);
    m_loading->setObjectName(QStringLiteral("loading"));
    m_loading->setRange(0, 0);
    m_loading->setMaximumWidth(200);
    layout->addWidget(m_loading, 0, Qt::AlignHCenter);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("customers"));
    m_table->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("seller_home"), QStringLiteral("tiers")));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // Room for each name's round initial badge.
    m_table->setIconSize(QSize(28, 28));
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->horizontalHeader()->setSectionResizeMode(SellerCustomerListModel::Name, QHeaderView::Stretch);
    RecordTableView::fitToRowsInSight(m_table, SellerCustomerListModel::Phone);
    RecordTableView::fitToRowsInSight(m_table, SellerCustomerListModel::Balance);
    layout->addWidget(m_table, 1);
    KeyboardHabits::leadToResults(m_search, m_table);

    m_empty = new QLabel(t("empty"), this);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(m_empty, QStringLiteral("color: @muted;"));
    layout->addWidget(m_empty, 1);

    // Hidden until showList() has customers to show, so an unread list is not mistaken for an
    // empty one.
    m_search->hide();
    m_table->hide();
    m_empty->hide();
    // The model must take the new text first, because showList() goes by the row count that
    // results from it.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model->setSearch(text);
        showList();
    });
    connect(reload, &QPushButton::clicked, this, [this] { refresh(); });
    // F5 works while the keyboard focus is on this page or on a widget inside it, and leaves the
    // key alone elsewhere in the window.
    auto* again = new QShortcut(QKeySequence(Qt::Key_F5), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(again, &QShortcut::activated, this, [this] { refresh(); });
    refresh();
}

QCoro::Task<> SellerTiersScreen::refresh()
{
    QPointer<SellerTiersScreen> self(this);
    // Numbers the reads so that only the newest is used. Pressing refresh twice gives reads 1 and
    // 2; when read 1 answers after read 2 has begun, 1 differs from m_reads and its answer is
    // dropped, be it a list or a failure.
    const int read = ++m_reads;
    auto customers = co_await m_source.customers();
    if (!self || read != m_reads)
        co_return;
    if (!customers.ok()) {
        showReadFailure(this, m_language, customers.detail);  // the page keeps what it showed
        co_return;
    }
    // Set before showList(), which does nothing without it. It is never cleared, so after a later
    // read fails the search still works on the customers already held.
    m_loaded = true;
    m_model->setCustomers(std::move(*customers.value));
    showList();
    Q_EMIT refreshed();
}

// Matches the visible widgets to the model's rows. A row count of 0 brings up the empty text,
// whether no customers were read or the search left none. Before the first successful read it
// returns early, leaving the progress bar in place.
void SellerTiersScreen::showList()
{
    if (!m_loaded)
        return;
    m_loading->hide();
    m_search->show();
    const bool any = m_model->rowCount() > 0;
    m_table->setVisible(any);
    m_empty->setVisible(!any);
}

}  // namespace ledgio
