/*
 * Shows a button for starting a sale above a table of the seller's recent invoices. The
 * constructor builds the widgets with the table and the empty text hidden, then starts refresh(),
 * which reads the invoices and replaces the progress bar with one of the two. A successful read
 * ends with the refreshed signal. The page keeps only a reference to the data source, so the
 * source has to outlive it.
 */
#include "seller/screens/seller_sales_page.h"
#include "seller/screens/seller_read_failure.h"

#include "core/number_text.h"
#include "kit/record_table_view.h"
#include "kit/glyph_icon.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ledgio {

// The language is copied into its member and not moved, because the helper t below still reads the
// parameter while the labels are made.
SellerSalesPage::SellerSalesPage(SellerDataSource& source, QString sellerId, QString language, QString currency,
                                 std::function<void()> newSale, QWidget* parent)
    : QWidget(parent), m_source(source), m_sellerId(std::move(sellerId)), m_language(language),
      m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("SellerSalesPage"));
    const auto t = [&language](const char* key) {
        return LedgioLocalizations::t(language, QStringLiteral("seller_home"), QString::fromLatin1(key));
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    auto* start = new QPushButton(GlyphIcon::make(QStringLiteral("＋"), Qt::white), t("new_sale"), this);
    start->setObjectName(QStringLiteral("newSaleButton"));
    start->setMinimumHeight(52);
    LedgioTheme::setSheet(start, QStringLiteral("QPushButton { background: @primary; color: white; border: none; border-radius: 12px; "
                                        "font-weight: bold; font-size: 15px; }"));
    // An empty function is accepted: the button then does nothing when clicked.
    connect(start, &QPushButton::clicked, this, [newSale = std::move(newSale)] {
        if (newSale)
            newSale();
    });
    layout->addWidget(start);

    auto* heading = new QLabel(t("recent"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    m_loading = new QProgressBar(this);
    m_loading->setObjectName(QStringLiteral("loading"));
    // A range of 0 to 0 makes Qt show a busy indicator without a percentage, as the length of the
    // read is unknown.
    m_loading->setRange(0, 0);
    m_loading->setMaximumWidth(200);
    layout->addWidget(m_loading, 0, Qt::AlignHCenter);

    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("invoices"));
    m_list->horizontalHeader()->hide();
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(false);
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    RecordTableView::fitToRowsInSight(m_list, 1);
    RecordTableView::fitToRowsInSight(m_list, 2);
    m_list->hide();
    layout->addWidget(m_list, 1);

    m_empty = new QLabel(t("no_sales"), this);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(m_empty, QStringLiteral("color: @muted;"));
    m_empty->hide();
    layout->addWidget(m_empty, 1);
    // Comes last because a QCoro task starts running at once, up to its first real wait, and it
    // uses the widgets made above.
    refresh();
}

// An invoice with the id 17 and no name becomes "#17"; one that has a name shows the name alone.
QString SellerSalesPage::nameOf(const SellerInvoiceLite& invoice)
{
    return invoice.invoiceName.isEmpty() ? QStringLiteral("#") + invoice.id : invoice.invoiceName;
}

QCoro::Task<> SellerSalesPage::refresh()
{
    QPointer<SellerSalesPage> self(this);
    const auto read = co_await m_source.recentSellerInvoices(m_sellerId);
    // The page may have been closed during the wait. No member may be touched before this test.
    if (!self)
        co_return;
    if (!read.ok()) {
        showReadFailure(this, m_language, read.detail);  // stays on its progress ring
        co_return;
    }
    const std::vector<SellerInvoiceLite>& invoices = *read.value;
    m_loading->hide();
    // On a repeated read this drops surplus rows. In the rows that remain, setItem() deletes the
    // old cell and takes ownership of the new one, so the table needs no clearing first.
    m_list->setRowCount(static_cast<int>(invoices.size()));
    int row = 0;
    for (const SellerInvoiceLite& invoice : invoices) {
        // The amount is worked out from the invoice's items at each read.
        const double total = linesTotal(invoice.items);
        auto* name = new QTableWidgetItem(QStringLiteral("🧾 ") + isolatedText(nameOf(invoice)));
        // Keeps what stands before the first T of the date: "2024-03-05T14:20" gives "2024-03-05".
        // A date without a T is shown whole.
        auto* day = new QTableWidgetItem(isolatedLtr(invoice.date.section(QLatin1Char('T'), 0, 0)));
        day->setForeground(LedgioTheme::colour(ColourRole::MutedText));
        auto* amount = new QTableWidgetItem(isolatedLtr(shownMoney(total, m_currency)));
        amount->setForeground(LedgioTheme::colour(ColourRole::Primary));
        QFont bold = amount->font();
        bold.setBold(true);
        amount->setFont(bold);
        amount->setTextAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        m_list->setItem(row, 0, name);
        m_list->setItem(row, 1, day);
        m_list->setItem(row, 2, amount);
        ++row;
    }
    // Exactly one of the two is visible after a read. Both have a stretch of 1 in the layout, so
    // whichever shows takes the room under the heading.
    m_list->setVisible(!invoices.empty());
    m_empty->setVisible(invoices.empty());
    Q_EMIT refreshed();
}

}  // namespace ledgio
