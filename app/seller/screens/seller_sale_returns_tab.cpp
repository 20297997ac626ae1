/*
 * Lets a seller take goods back against one of their recent invoices. The widget is a stack of
 * three pages, the loading ring, a no-invoices text and the list, and load() chooses which one
 * shows. A click on an invoice row opens a sheet where the counts are changed in a shared vector
 * of lines; its confirm button passes the picked lines to recordReturnFrom(), which awaits the
 * sale service, closes the sheet and starts load() again. The tab, the sheet and the confirm
 * button can each be destroyed during a wait, so they are held through QPointers and tested before
 * further use.
 */
#include "seller/screens/seller_sale_returns_tab.h"
#include "seller/screens/seller_read_failure.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "kit/busy_page.h"
#include "kit/chevron_label.h"
#include "kit/desktop_layout.h"
#include "kit/elided_label.h"
#include "kit/emptied_layout.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/plain_label.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"
#include "seller/seller_sale_payment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

using SellerSaleParts::alignToStart;
using SellerSaleParts::colourName;
using SellerSaleParts::iconButton;
using SellerSaleParts::setBold;

// The order of the addWidget calls fixes the page indexes that load() selects: 0 for the ring, 1
// for the no-invoices text, 2 for the list. A page added in between would shift the later ones,
// and load() would then show the wrong page. Nothing is read here; the rows appear only once
// load() has run.
SellerSaleReturnsTab::SellerSaleReturnsTab(Context context, QWidget* parent)
    : QStackedWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("returnTab"));
    addWidget(busyPage(QStringLiteral("invoicesLoading"), this));

    auto* none = plainLabel(t(QStringLiteral("no_invoices")), this, QStringLiteral("noInvoices"));
    none->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(none, QStringLiteral("color: @muted;"));
    addWidget(none);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(4, 12, 4, 4);
    auto* pick = plainLabel(t(QStringLiteral("return_pick")), list, QStringLiteral("returnPick"));
    setBold(pick);
    listColumn->addWidget(pick);
    m_invoiceRows = new QVBoxLayout;
    m_invoiceRows->setSpacing(0);
    // The stretch takes the spare height, so a few rows stay at the top. It must remain the
    // layout's last item, because load() spares it when clearing and inserts the rows in front of
    // it.
    m_invoiceRows->addStretch();
    listColumn->addLayout(m_invoiceRows, 1);
    scroll->setWidget(list);
    addWidget(scroll);
}


QString SellerSaleReturnsTab::t(const QString& key) const
{
    return LedgioLocalizations::t(m_context.language, QStringLiteral("sale"), key);
}

QCoro::Task<> SellerSaleReturnsTab::load()
{
    QPointer<SellerSaleReturnsTab> self(this);
    // Each call takes the next number, and only the newest one may fill the list. If load() runs
    // twice, the calls hold 1 and 2; should the first answer arrive late, 1 no longer equals
    // m_invoicesAsked and it is dropped, along with any failure it carries.
    const int asked = ++m_invoicesAsked;
    setCurrentIndex(0);
    // The local shared pointer keeps the data source alive through the wait, even if the tab and
    // its context are destroyed meanwhile.
    const auto source = m_context.source;
    const auto read = co_await source->recentSellerInvoices(m_context.sellerId);
    // The order of the test matters: the counter is a member and may be read only once the tab is
    // known to exist.
    if (!self || asked != self->m_invoicesAsked)
        co_return;
    if (!read.ok()) {
        // The ring stays.
        self->m_context.say(readFailureText(self->m_context.language, read.detail), SnackBar::kFailure);
        co_return;
    }
    const std::vector<SellerInvoiceLite>& invoices = *read.value;
    QVBoxLayout* rows = self->m_invoiceRows;
    // The rows are rebuilt; the list's own stretch stays last.
    emptyLayout(rows, 1);
    if (invoices.empty()) {
        self->setCurrentIndex(1);
        co_return;
    }
    // The layout sits inside the list's column, so this is the scrolled list widget, which owns
    // the rows from their creation.
    QWidget* parent = rows->parentWidget();
    for (const SellerInvoiceLite& invoice : invoices) {
        auto* row = new QPushButton(parent);
        row->setObjectName(QStringLiteral("invoiceRow"));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        // A row of the list on the page's own background, its words in the page's colours.
        LedgioTheme::setSheet(row, QStringLiteral("QPushButton#invoiceRow { text-align: left; border: none;"
                                          " border-bottom: 1px solid @divider; padding: 6px; background: transparent;"
                                          " border-radius: 0; } QPushButton#invoiceRow:hover,"
                                          " QPushButton#invoiceRow:focus { background: @primary/28; }"
                                          " QPushButton#invoiceRow QLabel#invoiceTitle { color: palette(window-text); }"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        auto* icon = new QLabel(row);
        icon->setPixmap(GlyphIcon::make(QStringLiteral("🧾"), LedgioTheme::colour(ColourRole::Primary)).pixmap(22, 22));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = plainLabel(isolatedText(SellerSalePayment::invoiceTitle(invoice)), row,
                                 QStringLiteral("invoiceTitle"));
        alignToStart(title, self->m_context.language);
        texts->addWidget(title);
        auto* day = plainLabel(isolatedLtr(SellerSalePayment::invoiceDay(invoice.date)), row,
                               QStringLiteral("invoiceDay"));
        alignToStart(day, self->m_context.language);
        LedgioTheme::setSheet(day, QStringLiteral("color: @mutedText; font-size: 11px;"));
        texts->addWidget(day);
        line->addLayout(texts, 1);
        auto* chevron = new ChevronLabel(row);
        chevron->setFixedWidth(16);
        QPalette muted = chevron->palette();
        muted.setColor(chevron->foregroundRole(), LedgioTheme::colour(ColourRole::MutedText));
        chevron->setPalette(muted);
        line->addWidget(chevron);
        row->setMinimumHeight(52);
        row->setAccessibleName(SellerSalePayment::invoiceTitle(invoice));
        // The invoice is copied into the handler, since the loop's reference points into a result
        // that ends with this coroutine. With the tab as the connection's context, a click can't
        // reach a tab that is gone.
        QObject::connect(row, &QPushButton::clicked, self.data(), [tab = self.data(), invoice] {
            detached(tab->openReturnSheet(invoice));
        });
        // Inserting just before the stretch keeps the order of the answer: with only the stretch
        // the count is 1 and the first row goes to index 0, then the count is 2 and the second
        // goes to index 1.
        rows->insertWidget(rows->count() - 1, row);
    }
    self->setCurrentIndex(2);
}

// Takes the invoice by value because the coroutine waits for the whole life of the sheet, by which
// time a new load() may have replaced the row that was clicked.
QCoro::Task<> SellerSaleReturnsTab::openReturnSheet(SellerInvoiceLite invoice)
{
    QPointer<SellerSaleReturnsTab> self(this);
    // Shared by the builder and the button handlers below, so that the confirm button reads the
    // very counts that minus and plus have changed. The handlers keep the vector alive for as long
    // as the sheet can be clicked.
    auto lines = std::make_shared<std::vector<SellerSaleLine>>(SellerSalePayment::returnLines(invoice));
    const QString title = t(QStringLiteral("pick_items"));
    const QString closeText = t(QStringLiteral("close"));
    const QString confirmText = t(QStringLiteral("do_return"));
    // Held in the coroutine's frame, so it lasts until the sheet's wait is over and the function
    // ends.
    const auto sheetOpen = m_context.sheets.opened();
    co_await showAdaptiveSheet(this, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("returnSheet"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 14, 20, 16);
        auto* heading = plainLabel(title, content);
        setBold(heading, 2);
        column->addWidget(heading);
        auto* scroll = new QScrollArea(content);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFixedWidth(380);
        auto* list = new QWidget(scroll);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        for (std::size_t i = 0; i < lines->size(); ++i) {
            auto* row = new QHBoxLayout;
            // The name at the start side; a long one is cut at its end only.
            auto* name = new ElidedLabel(isolatedText((*lines)[i].name), list);
            name->setObjectName(QStringLiteral("returnName"));
            row->addWidget(name, 1);
            // Each button says, in the chosen language, which line it changes.
            const QList<QPair<QString, QString>> lineName{{QStringLiteral("{name}"), (*lines)[i].name}};
            const QString& language = m_context.language;
            auto* minus = iconButton(QStringLiteral("−"), LedgioTheme::rgb(ColourRole::MutedText),
                                     LedgioLocalizations::fill(LedgioLocalizations::t(language, QStringLiteral("fewer_of")), lineName),
                                     QStringLiteral("returnMinus"), list);
            auto* qty = plainLabel(QString(), list, QStringLiteral("returnQty"));
            qty->setMinimumWidth(56);
            qty->setAlignment(Qt::AlignCenter);
            auto* plus = iconButton(QStringLiteral("+"), LedgioTheme::rgb(ColourRole::Primary),
                                    LedgioLocalizations::fill(LedgioLocalizations::t(language, QStringLiteral("more_of")), lineName),
                                    QStringLiteral("returnPlus"), list);
            row->addWidget(minus);
            row->addWidget(qty);
            row->addWidget(plus);
            rows->addLayout(row);
            // Reads the line again at each call, so the label follows the shared counts. With a
            // qty of 1 and a maxQty of 3 it puts 1 before the slash and 3 after it. The index is
            // captured by value, as the loop variable is gone when a button is clicked.
            auto show = [lines, i, qty] {
                const SellerSaleLine& line = (*lines)[i];
                qty->setText(isolatedLtr(shownAmount(line.qty) + QStringLiteral(" / ")
                                         + shownAmount(line.maxQty)));
            };
            show();
            QObject::connect(minus, &QToolButton::clicked, content, [lines, i, show] {
                if ((*lines)[i].qty > 0.0)
                    (*lines)[i].qty -= 1.0;
                show();
            });
            // The step is tested before it is taken: at 2 of 3, 2 + 1 is still within 3 and the
            // count rises; at 3 of 3, 4 is over the limit and the count stays.
            QObject::connect(plus, &QToolButton::clicked, content, [lines, i, show] {
                // Never more than is left to return of the item.
                if ((*lines)[i].qty + 1.0 <= (*lines)[i].maxQty)
                    (*lines)[i].qty += 1.0;
                show();
            });
        }
        rows->addStretch();
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
        auto* buttons = new QHBoxLayout;
        auto* close = new QPushButton(closeText, content);
        close->setObjectName(QStringLiteral("returnClose"));
        auto* confirm = new QPushButton(confirmText, content);
        confirm->setObjectName(QStringLiteral("returnConfirm"));
        LedgioTheme::setSheet(confirm, QStringLiteral("QPushButton { background: @primary; color: white; border: none;"
                                              " border-radius: 6px; padding: 6px 16px; font-weight: bold; }"
                                              " QPushButton:disabled { background: @primarySoft; }"));
        buttons->addStretch();
        buttons->addWidget(close);
        buttons->addWidget(confirm);
        column->addLayout(buttons);
        QObject::connect(close, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content); });
        // Recording may still be under way when the user closes the sheet, so recordReturnFrom()
        // gets guarded pointers to the sheet and the button instead of plain ones.
        QPointer<QWidget> guard(content);
        QObject::connect(confirm, &QPushButton::clicked, content, [=] {
            if (!self)
                return;
            // The lines to record are drawn from the counts as they stand at this click. When none
            // come back the button does nothing and stays enabled.
            auto taken = SellerSalePayment::takenBack(*lines);
            if (taken.empty())
                return;
            // Disabled before the recording starts, so that a second click during the wait can't
            // record the same return twice. recordReturnFrom() enables it again only on failure;
            // on success the sheet closes.
            confirm->setEnabled(false);
            detached(self->recordReturnFrom(invoice.id, std::move(taken), guard, QPointer<QPushButton>(confirm)));
        });
        return content;
    });
}

// Records one return and then settles the sheet and the tab. The lines are owned by the coroutine,
// so changes made to the sheet's counts during the wait don't affect what is recorded.
QCoro::Task<> SellerSaleReturnsTab::recordReturnFrom(QString invoiceId, std::vector<SellerSaleLine> lines,
                                                 QPointer<QWidget> sheet, QPointer<QPushButton> confirm)
{
    QPointer<SellerSaleReturnsTab> self(this);
    // Copied before the wait, because the callback must still be reachable if the tab is destroyed
    // before the service answers. The note is also read now, which fixes it at the moment of the
    // return.
    const auto onChange = m_context.onChange;
    const QString note = m_context.note ? m_context.note() : QString();
    const ServiceOutcome<> outcome = co_await m_context.sales.recordReturn(
            SellerReturn{invoiceId, std::move(lines), note, m_context.sellerId, m_context.sellerName});
    if (!outcome.ok()) {
        // Nothing was recorded: the sheet stays, ready for another try.
        if (self)
            self->m_context.say(self->t(SellerSalePayment::failureKey(outcome)), SnackBar::kFailure);
        if (confirm)
            confirm->setEnabled(true);
        co_return;
    }
    // Called before the sheet and the tab are tested: the return is recorded whether or not they
    // still exist, and whoever listens has to hear of it.
    if (onChange)
        onChange();
    if (!sheet)
        co_return;
    Navigator::closeRoute(sheet);
    // Tested only after the sheet is closed, so the sheet goes away even when the tab no longer
    // exists; the message and the new reading need the tab.
    if (!self)
        co_return;
    self->m_context.say(self->t(QStringLiteral("returned")), SnackBar::kSuccess);
    // What is left to return changed: the invoices are asked again.
    detached(self->load());
}

}  // namespace ledgio
