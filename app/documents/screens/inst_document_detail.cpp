/*
 * Shows one quote or invoice and runs the actions on it. load() reads the document by its id, and
 * show() builds the page: a frame with title, toolbar and scroll area that stays, and blocks
 * inside it that are made again. An action that writes goes through begin(), which refuses a
 * second one and switches the page off, and end(), which switches it on and puts the user back.
 * The work runs in coroutines that can outlast the page, so after a co_await a QPointer tells
 * whether its members may still be touched.
 */
#include "documents/screens/inst_document_detail.h"
#include "kit/emptied_layout.h"
#include "kit/plain_label.h"

#include "core/app_state.h"
#include "core/app_user.h"
#include "core/date_time.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "documents/inst_docs_service.h"
#include "documents/inst_document_draft.h"
#include "documents/inst_document_list_model.h"
#include "documents/inst_texts.h"
#include "documents/screens/inst_document_editor.h"
#include "documents/screens/inst_document_output.h"
#include "documents/screens/inst_payment_sheet.h"
#include "kit/app_dialog.h"
#include "kit/desktop_layout.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/row_menu.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// A plain label with a look of its own.
QLabel* styledLabel(const QString& text, QWidget* parent, const QString& style = {})
{
    QLabel* label = plainLabel(text, parent);
    if (!style.isEmpty())
        LedgioTheme::setSheet(label, style);
    return label;
}

QWidget* card(QWidget* parent, const char* name)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Bound to the object name, so the labels inside do not get a background and corners of their
    // own.
    LedgioTheme::setSheet(box, QStringLiteral("#%1 { background: @card; border-radius: 12px; }").arg(box->objectName()));
    return box;
}

}  // namespace

InstDocumentDetail::InstDocumentDetail(AppState& state, std::string documentId, bool hasStock, bool hasProjects, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_language(state.language()),
      m_currency(state.currency()),
      m_id(std::move(documentId)),
      m_hasStock(hasStock),
      m_hasProjects(hasProjects)
{
    setObjectName(QStringLiteral("instDocumentDetail"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages);
    auto* waiting = new QProgressBar(m_pages);
    // An empty range turns the bar into a busy indicator; it stays the current page until show()
    // puts a body in front.
    waiting->setRange(0, 0);
    m_pages->addWidget(waiting);
    detached(load());
}

std::string InstDocumentDetail::actor() const
{
    return m_state.role() == UserRole::Owner ? std::string("owner") : m_state.currentUserName().toStdString();
}

QStringList InstDocumentDetail::actionNames() const
{
    return m_actions;
}

QString InstDocumentDetail::badgeText() const
{
    return m_badge;
}

// Claims the page for one action. On false the caller must leave without calling end(), since a
// running action owns m_running and m_place. `from` is passed when the place to return to was
// taken earlier, as with the payment sheet, which is already open by then.
bool InstDocumentDetail::begin(std::optional<KeptPlace> from)
{
    if (m_running || !m_doc)
        return false;
    m_running = true;
    // Taken before the page goes still: a control switched off lets the keyboard go.
    m_place = from ? std::move(*from) : KeptPlace::of(this);
    if (m_body)
        m_body->setEnabled(false);
    return true;
}

// Must follow each begin() that returned true, and come after load() where the rows are built
// again; without it the page stays switched off and later actions are refused.
void InstDocumentDetail::end()
{
    m_running = false;
    // Comes before the place is restored, because a switched-off control cannot take the keyboard
    // focus.
    if (m_body)
        m_body->setEnabled(true);
    // The rows were built again: the user is back where the action started.
    m_place.restore(this);
    m_place = KeptPlace();
    // Sent last, so that a listener finds the page ready for another action.
    Q_EMIT actionEnded();
}

// Reads the document and redraws. setStatus() and convert() await this even after a failed write,
// so the page shows what the store holds rather than what was attempted.
QCoro::Task<> InstDocumentDetail::load()
{
    QPointer<InstDocumentDetail> self(this);
    auto document = co_await InstDocsService::instance().byId(m_id);
    if (!self)
        co_return;
    // A store that could not be read leaves the document shown as it was.
    m_readFailed = !document.ok();
    if (m_readFailed)
        showAppSnack(this, SnackBar::coloured(itr(m_language, QStringLiteral("read_failed")), SnackBar::kFailure));
    if (document.ok())
        m_doc = std::move(*document.value);
    // Redraws after a good read, and after a failed one only while nothing has been shown yet, so
    // that the busy bar gives way to the hint.
    if (document.ok() || m_loading || !m_body) {
        m_loading = false;
        show();
    }
    Q_EMIT loaded();
}

void InstDocumentDetail::show()
{
    // blocks() appends to the action names, so without this each redraw would list them twice.
    m_actions.clear();
    m_badge.clear();
    // Points into the blocks about to be dropped; blocks() sets it again for an invoice only.
    m_progress = nullptr;
    if (!m_doc) {
        // newBody() lets the old body go with the scroll area in it. Cleared here, the pointer
        // makes a later show() with a document build the frame again.
        m_scroll = nullptr;
        QVBoxLayout* column = newBody();
        column->addWidget(new PageTitleBar(itr(m_language, QStringLiteral("none")), {}, QString(), m_body));
        auto* none = styledLabel(itr(m_language, m_readFailed ? QStringLiteral("read_failed") : QStringLiteral("none")),
                                 m_body, QStringLiteral("color: grey; font-size: 15pt;"));
        none->setObjectName(QStringLiteral("noneHint"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
        m_pages->addWidget(m_body);
        m_pages->setCurrentWidget(m_body);
        return;
    }
    const bool quote = m_doc->isQuote();
    // The title names the kind, so a document that turns out to be the other kind needs a new
    // frame; otherwise title, toolbar and scroll area are kept.
    if (!m_scroll || m_framedQuote != quote)
        frame(quote);
    // The blocks are made again inside the same frame: the column stays
    // scrolled where it was.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    QWidget* content = blocks(m_scroll);
    // setWidget() would delete the old content at once, perhaps while a click on one of its
    // buttons is still being handled; taken out first, it is left to letGo().
    if (QWidget* old = m_scroll->takeWidget())
        letGo(old);
    m_scroll->setWidget(content);
    // The bar clamps a value beyond its new range, so a document that got shorter ends up at its
    // bottom.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Replaces m_body with an empty one and returns its column. The caller fills it, adds it to
// m_pages and makes it current.
QVBoxLayout* InstDocumentDetail::newBody()
{
    if (m_body) {
        m_pages->removeWidget(m_body);
        // removeWidget() only takes the body out of the stack. It is deleted later because the
        // call may come from a signal of a widget inside it.
        m_body->deleteLater();
    }
    m_body = new QWidget(m_pages);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

void InstDocumentDetail::frame(bool quote)
{
    m_framedQuote = quote;
    QVBoxLayout* column = newBody();
    const QString title = itr(m_language, quote ? QStringLiteral("quote") : QStringLiteral("invoice"));
    column->addWidget(new PageTitleBar(title, {}, QString(), m_body));
    m_scroll = new QScrollArea(m_body);
    m_scroll->setAccessibleName(title);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The toolbar takes plain functions rather than connections with a receiver, so each checks
    // for itself that the page still exists.
    QPointer<InstDocumentDetail> self(this);
    const QList<DesktopToolAction> tools{
        {GlyphIcon::make(QStringLiteral("✏")), [self] { if (self) self->openEditor(); }, itr(m_language, QStringLiteral("edit")), std::nullopt},
        {GlyphIcon::make(QStringLiteral("🧾")), [self] { if (self) detached(self->exportPdf()); }, itr(m_language, QStringLiteral("official_invoice")), std::nullopt},
        {GlyphIcon::make(QStringLiteral("🗑"), LedgioTheme::colour(ColourRole::DangerText)), [self] { if (self) detached(self->trash()); }, itr(m_language, QStringLiteral("delete")), LedgioTheme::colour(ColourRole::DangerText)},
    };
    column->addWidget(desktopToolbarBody(m_scroll, tools, m_body), 1);
    // load() can build a new frame between begin() and end(); the new body then starts switched
    // off like the old one, and end() switches it on.
    m_body->setEnabled(!m_running);
    m_pages->addWidget(m_body);
    m_pages->setCurrentWidget(m_body);
}

// Builds the whole content from m_doc, which must be set, and leaves placing it to show().
// Functions connected here capture `this` and copied values, not `d`: load() replaces m_doc while
// the page lives.
QWidget* InstDocumentDetail::blocks(QWidget* parent)
{
    const InstDocument& d = *m_doc;
    const bool quote = d.isQuote();
    auto* content = new QWidget(parent);
    content->setObjectName(QStringLiteral("documentBlocks"));
    auto* blocks = new QVBoxLayout(content);
    blocks->setContentsMargins(16, 8, 16, 16);
    blocks->setSpacing(12);

    // Header.
    auto* header = card(content, "headerBlock");
    auto* headerColumn = new QVBoxLayout(header);
    auto* top = new QHBoxLayout;
    const QString client = QString::fromStdString(d.clientName).trimmed();
    auto* name = styledLabel(client.isEmpty() ? itr(m_language, QStringLiteral("client_name")) : isolatedText(client), header, QStringLiteral("font-size: 15pt; font-weight: bold;"));
    alignAtStart(name, layoutDirection());
    top->addWidget(name, 1);
    const QColor colour = InstDocumentListModel::stateColour(d);
    m_badge = itr(m_language, QStringLiteral("st_") + InstDocumentListModel::stateOf(d));
    auto* badge = styledLabel(m_badge, header, QStringLiteral("color: %1; background: rgba(%2, %3, %4, 36); border-radius: 8px; padding: 2px 8px;")
                                              .arg(colour.name())
                                              .arg(colour.red())
                                              .arg(colour.green())
                                              .arg(colour.blue()));
    badge->setObjectName(QStringLiteral("stateBadge"));
    top->addWidget(badge);
    headerColumn->addLayout(top);
    // Leaves out a row without a value unless `always` is set. The issue date sets it, and
    // instDate() gives a dash for a missing one.
    auto row = [&](const QString& key, const QString& value, bool always = false) {
        if (value.isEmpty() && !always)
            return;
        headerColumn->addWidget(styledLabel(itr(m_language, key) + QStringLiteral(": ") + value, header, QStringLiteral("color: @textSecondary;")));
    };
    row(QStringLiteral("project_name"), isolatedText(QString::fromStdString(d.projectName)));
    row(QStringLiteral("serial"), isolatedText(QString::fromStdString(d.serial)));
    row(QStringLiteral("issue_date"), isolatedLtr(instDate(d.issueDate)), true);
    if (d.dueDate && !d.dueDate->empty())
        row(quote ? QStringLiteral("valid_until") : QStringLiteral("due_date"), isolatedLtr(instDate(d.dueDate)));
    // A phone reads left to right, its groups of digits in their own order.
    const QString phone = withoutBidiControls(QString::fromStdString(d.clientPhone));
    // Emptiness is tested before isolatedLtr(), on the cleaned text, so a phone made only of
    // direction marks gives no row either.
    row(QStringLiteral("client_phone"), phone.isEmpty() ? QString() : isolatedLtr(phone));
    blocks->addWidget(header);

    // Totals.
    auto* totals = card(content, "totalsBlock");
    auto* grid = new QGridLayout(totals);
    grid->setColumnStretch(0, 1);
    int r = 0;
    // Adds one row and names its figure by position: total0 is the subtotal, total1 the tax,
    // total2 the grand total and, on an invoice, total3 collected and total4 remaining. A row put
    // in between renames the ones after it.
    auto total = [&](const QString& label, double amount, const QString& style) {
        grid->addWidget(styledLabel(label, totals, style), r, 0);
        auto* figure = styledLabel(isolatedLtr(shownMoney(amount, m_currency)), totals, style);
        alignAtEnd(figure, layoutDirection());
        figure->setObjectName(QStringLiteral("total%1").arg(r));
        grid->addWidget(figure, r++, 1);
    };
    const InstDocument::Figures figures = d.figures();
    total(itr(m_language, QStringLiteral("subtotal")), figures.subtotal, {});
    total(itr(m_language, QStringLiteral("tax_amount")) + QLatin1Char(' ')
              + isolatedLtr(QStringLiteral("(") + InstDocumentDraft::quantityText(d.taxRate) + QStringLiteral("%)")),
          figures.tax, {});
    total(itr(m_language, QStringLiteral("grand_total")), figures.total, QStringLiteral("font-weight: bold; color: @primary;"));
    if (!quote) {
        total(itr(m_language, QStringLiteral("collected")), figures.paid, QStringLiteral("color: @successText;"));
        total(itr(m_language, QStringLiteral("remaining")), figures.remaining, QStringLiteral("color: @warningText;"));
        m_progress = new QProgressBar(totals);
        m_progress->setObjectName(QStringLiteral("paidProgress"));
        m_progress->setRange(0, 100);
        // Adding a half before the cut rounds to the nearest whole percent: 66.6 becomes 67.1 and
        // then 67, 33.3 becomes 33.8 and then 33.
        m_progress->setValue(int(d.progressPercent() + 0.5));
        m_progress->setTextVisible(false);
        grid->addWidget(m_progress, r++, 0, 1, 2);
    }
    blocks->addWidget(totals);

    // Lines.
    auto* lines = card(content, "linesBlock");
    auto* linesColumn = new QVBoxLayout(lines);
    linesColumn->addWidget(styledLabel(itr(m_language, QStringLiteral("lines")), lines, QStringLiteral("font-weight: bold;")));
    for (const auto& line : d.lines) {
        auto* lineRow = new QHBoxLayout;
        const QString text = isolatedText(QString::fromStdString(line.description)) + QStringLiteral("  ·  ")
                             + instLineFigures(InstDocumentDraft::quantityText(line.qty),
                                               QString::fromStdString(line.unit), m_currency, line.unitPrice);
        // In Arabic a right-to-left mark first: the line reads in the order of the page, whatever its first word.
        const QString mark = layoutDirection() == Qt::RightToLeft ? QString(QChar(0x200F)) : QString();
        auto* label = styledLabel(mark + (line.kind == "product" ? QStringLiteral("📦  ") : QStringLiteral("🛠  ")) + text, lines);
        label->setObjectName(QStringLiteral("lineText"));
        lineRow->addWidget(label, 1);
        lineRow->addWidget(styledLabel(isolatedLtr(shownMoney(line.amount(), m_currency)), lines));
        linesColumn->addLayout(lineRow);
    }
    blocks->addWidget(lines);

    // Payments.
    auto* payments = card(content, "paymentsBlock");
    auto* paymentsColumn = new QVBoxLayout(payments);
    paymentRows(payments, paymentsColumn);
    blocks->addWidget(payments);

    // Actions.
    auto* actions = new QHBoxLayout;
    // The object name also goes into m_actions, so actionNames() lists the buttons in the order
    // they were added.
    auto action = [&](const char* name, const QString& text, const QString& colour, std::function<void()> run) {
        auto* button = new QPushButton(text, content);
        button->setObjectName(QString::fromLatin1(name));
        LedgioTheme::setSheet(button, QStringLiteral("QPushButton { color: white; background: %1; border-radius: 8px; padding: 6px 14px; }"
                                             "QPushButton:disabled { background: @borderStrong; }")
                                      .arg(colour));
        connect(button, &QPushButton::clicked, this, std::move(run));
        actions->addWidget(button);
        m_actions << button->objectName();
    };
    // Only a draft or sent quote can still be decided. Conversion below is open to each quote not
    // yet converted, a rejected one too, and an invoice is left with the export alone.
    if (quote && (d.status == "draft" || d.status == "sent")) {
        action("approveAction", itr(m_language, QStringLiteral("mark_approved")), QStringLiteral("@successText"),
               [this] { detached(setStatus("approved")); });
        action("rejectAction", itr(m_language, QStringLiteral("mark_rejected")), QStringLiteral("@dangerText"),
               [this] { detached(setStatus("rejected")); });
    }
    if (quote && d.status != "converted")
        action("convertAction", itr(m_language, QStringLiteral("convert_to_invoice")), QStringLiteral("@primary"),
               [this] { detached(convert()); });
    action("exportAction", itr(m_language, QStringLiteral("export_pdf")), QStringLiteral("@ink"), [this] { detached(exportPdf()); });
    actions->addStretch();
    blocks->addLayout(actions);
    blocks->addStretch();
    return content;
}


void InstDocumentDetail::paymentRows(QWidget* payments, QVBoxLayout* column)
{
    const InstDocument& d = *m_doc;
    auto* paymentsTop = new QHBoxLayout;
    paymentsTop->addWidget(styledLabel(itr(m_language, QStringLiteral("payment_schedule")), payments, QStringLiteral("font-weight: bold;")), 1);
    auto* add = new QPushButton(itr(m_language, QStringLiteral("add_payment")), payments);
    add->setObjectName(QStringLiteral("addPayment"));
    connect(add, &QPushButton::clicked, this, [this] { openPaymentSheet(std::nullopt); });
    paymentsTop->addWidget(add);
    column->addLayout(paymentsTop);
    if (d.payments.empty())
        column->addWidget(styledLabel(itr(m_language, QStringLiteral("no_payments")), payments, QStringLiteral("color: grey;")));
    for (const auto& payment : d.payments) {
        // Copied for the two functions below: `payment` refers into m_doc, which the next load()
        // replaces.
        const std::string id = payment.id;
        auto* row = new QWidget(payments);
        row->setObjectName(QStringLiteral("paymentRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // The toggle says in words what it does; the line under the label
        // says whether the payment is paid.
        const QString toggleText =
                itr(m_language, payment.isPaid() ? QStringLiteral("mark_unpaid") : QStringLiteral("mark_paid"));
        auto* mark = new QPushButton(toggleText, row);
        mark->setObjectName(QStringLiteral("toggle_") + QString::fromStdString(id));
        mark->setAccessibleName(toggleText);
        mark->setToolTip(toggleText);
        connect(mark, &QPushButton::clicked, this, [this, id] { detached(togglePaid(id)); });
        QString under;
        // Three cases: a paid payment shows its paid date, an unpaid one its planned date, and one
        // with neither just the word for unpaid.
        if (payment.isPaid())
            under = itr(m_language, QStringLiteral("paid_on")) + QStringLiteral(": ") + isolatedLtr(instDate(payment.paidDate));
        else if (!payment.dueDate || payment.dueDate->empty())
            under = itr(m_language, QStringLiteral("unpaid"));
        else
            under = itr(m_language, QStringLiteral("planned_date")) + QStringLiteral(": ") + isolatedLtr(instDate(payment.dueDate));
        auto* texts = new QVBoxLayout;
        QLabel* label = styledLabel(isolatedText(QString::fromStdString(payment.label)), row);
        alignAtStart(label, layoutDirection());
        texts->addWidget(label);
        texts->addWidget(styledLabel(under, row, QStringLiteral("color: grey;")));
        line->addLayout(texts, 1);
        line->addWidget(styledLabel(isolatedLtr(shownMoney(payment.amount, m_currency)), row, payment.isPaid() ? QStringLiteral("color: @successText;") : QString()));
        auto* more = new QPushButton(itr(m_language, QStringLiteral("edit")), row);
        more->setObjectName(QStringLiteral("edit_") + QString::fromStdString(id));
        more->setAccessibleName(itr(m_language, QStringLiteral("edit_payment")));
        more->setToolTip(more->accessibleName());
        connect(more, &QPushButton::clicked, this, [this, id] { openPaymentSheet(id); });
        line->addWidget(mark);
        line->addWidget(more);
        // A right click on the row, or the menu key on its buttons, offers what they do.
        giveRowMenu(row, {mark, more});
        column->addWidget(row);
    }
}
QCoro::Task<> InstDocumentDetail::setStatus(std::string status)
{
    if (!begin())
        co_return;
    QPointer<InstDocumentDetail> self(this);
    // The change is made on a copy; m_doc takes the new status only when load() reads it back.
    InstDocument changed = *m_doc;
    changed.status = status;
    const ServiceOutcome<InstDocsChange> written = co_await InstDocsService::instance().upsert(changed, actor());
    if (!self)
        co_return;
    if (!written.ok())
        showAppSnack(this, SnackBar::coloured(itr(m_language, QStringLiteral("save_failed")), SnackBar::kFailure));
    co_await load();
    if (self)
        end();
}

QCoro::Task<> InstDocumentDetail::convert()
{
    if (!begin())
        co_return;
    QPointer<InstDocumentDetail> self(this);
    const ServiceOutcome<InstDocsChange> written = co_await InstDocsService::instance().convertQuoteToInvoice(*m_doc);
    if (!self)
        co_return;
    // A write that reports success but hands back no document is treated as failed too, as there
    // is no invoice to open.
    if (!written.ok() || !written.value->document) {
        showAppSnack(this, SnackBar::coloured(itr(m_language, QStringLiteral("save_failed")), SnackBar::kFailure));
        co_await load();
        if (self)
            end();
        co_return;
    }
    SnackBar done;
    done.message = itr(m_language, QStringLiteral("converted_done"));
    showAppSnack(this, done);
    co_await load();
    if (!self)
        co_return;
    // The action ends before the invoice page opens, so this page is not left switched off for as
    // long as showPage() is awaited.
    end();
    auto* page = new InstDocumentDetail(m_state, written.value->document->id, m_hasStock, m_hasProjects);
    co_await DesktopLayout::showPage(this, page, LedgioLocalizations::t(m_language, QStringLiteral("nav.back")));
    if (self)
        co_await self->load();
}

QCoro::Task<> InstDocumentDetail::togglePaid(std::string paymentId)
{
    if (!begin())
        co_return;
    QPointer<InstDocumentDetail> self(this);
    for (const auto& payment : m_doc->payments) {
        if (payment.id != paymentId)
            continue;
        // Marking paid stamps the present moment, and marking unpaid drops the date; the amount
        // and planned date stay as they were.
        InstPayment changed = payment;
        if (changed.isPaid())
            changed.paidDate.reset();
        else
            changed.paidDate = Clock::now().toIso();
        co_await InstDocsService::instance().savePayment(m_id, changed);
        // Leaves the loop without another look at m_doc, which may have gone with the page during
        // the save.
        break;
    }
    if (!self)
        co_return;
    co_await load();
    if (self)
        end();
}

// Without an id the sheet starts a new payment; with one it starts from a copy of that payment.
// Opening does not call begin(), so the page stays usable if the sheet is closed unsaved.
void InstDocumentDetail::openPaymentSheet(std::optional<std::string> paymentId)
{
    if (!m_doc || m_running)
        return;
    std::optional<InstPayment> existing;
    if (paymentId) {
        for (const auto& payment : m_doc->payments) {
            if (payment.id == *paymentId)
                existing = payment;
        }
    }
    QPointer<InstDocumentDetail> self(this);
    // Where the sheet was opened from is where the page is once it saved.
    const KeptPlace opened = KeptPlace::of(this);
    showAdaptiveSheet(this, [self, this, existing, opened, document = *m_doc](QWidget* sheet) -> QWidget* {
        return new InstPaymentSheet(m_language, m_currency, document, existing,
                                    [self, opened](InstPayment payment) {
                                        // The page is claimed only now that there is something to
                                        // save.
                                        if (!self || !self->begin(opened))
                                            return;
                                        // The page and the payment are passed as arguments, not
                                        // captured: arguments are copied into the coroutine's
                                        // frame, while captures would die with this temporary
                                        // function at its first suspension.
                                        [](QPointer<InstDocumentDetail> self, InstPayment payment) -> QCoro::Task<> {
                                            co_await InstDocsService::instance().savePayment(self->m_id, payment);
                                            if (!self)
                                                co_return;
                                            co_await self->load();
                                            if (self)
                                                self->end();
                                        }(self, std::move(payment));
                                    },
                                    sheet);
    });
}

QCoro::Task<> InstDocumentDetail::exportPdf()
{
    if (!begin())
        co_return;
    QPointer<InstDocumentDetail> self(this);
    // Calls end() whichever way the coroutine leaves, including the early returns below, unless
    // the page is gone.
    struct Done
    {
        QPointer<InstDocumentDetail> page;
        ~Done()
        {
            if (page)
                page->end();
        }
    } done{self};
    const std::optional<Record> header = co_await printableHeader(this, m_language);
    if (!self || !header)
        co_return;
    const std::optional<InstDocument> document = co_await numberedDocument(this, *m_doc, m_language);
    if (!self || !document)
        co_return;
    // Keeps the document as numberedDocument() returned it, so the page and the printout agree
    // before the reload.
    m_doc = *document;
    co_await printOrShareDocument(this, *document, *header, m_state.currentUserName(), m_currency, m_language);
    // Awaited while `done` still lives, so end() runs after the rows are built again.
    if (self)
        co_await self->load();
}

QCoro::Task<> InstDocumentDetail::trash()
{
    if (!begin())
        co_return;
    QPointer<InstDocumentDetail> self(this);
    // The page is already switched off while the question is open, so no second action can start
    // under it.
    const bool yes = co_await AppDialog::confirm(this, QString(), itr(m_language, QStringLiteral("delete_doc_confirm")),
                                                 itr(m_language, QStringLiteral("cancel")), itr(m_language, QStringLiteral("delete")));
    if (!self)
        co_return;
    if (!yes) {
        end();
        co_return;
    }
    const ServiceOutcome<InstDocsChange> written = co_await InstDocsService::instance().trash(m_id, actor());
    if (!self)
        co_return;
    // Released before the outcome is looked at, so that a failed deletion leaves the page usable.
    end();
    if (!written.ok()) {
        showAppSnack(this, SnackBar::coloured(itr(m_language, QStringLiteral("save_failed")), SnackBar::kFailure));
        co_return;
    }
    SnackBar moved;
    moved.message = itr(m_language, QStringLiteral("moved_to_trash"));
    // Shown on the window because this page is about to close.
    showAppSnack(window(), moved);
    Navigator::closeRoute(this, true);
}

// Opens the editor without begin(): nothing is written here, and the page only reads the document
// again once showPage() returns.
void InstDocumentDetail::openEditor()
{
    if (!m_doc || m_running)
        return;
    QPointer<InstDocumentDetail> self(this);
    auto* editor = new InstDocumentEditor(m_state, QString::fromStdString(m_doc->docType), *m_doc, m_hasStock, m_hasProjects);
    // Arguments instead of captures again, as in openPaymentSheet(): the coroutine must hold its
    // own copies of what it uses after showPage().
    [](QPointer<InstDocumentDetail> self, QWidget* editor, QString back) -> QCoro::Task<> {
        co_await DesktopLayout::showPage(self, editor, back);
        if (self)
            co_await self->load();
    }(self, editor, LedgioLocalizations::t(m_language, QStringLiteral("nav.back")));
}

}  // namespace ledgio
