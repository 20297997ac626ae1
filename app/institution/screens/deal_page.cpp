/*
 * Carries the common part of the pages about one contract's expenses: it builds the frame, loads
 * the expenses and runs share and print, while a derived page supplies the content and the report.
 * open() queues the first reload(); a successful read replaces m_expenses, then calls rebuild()
 * and updateActions(), and a failed one offers a retry instead. m_loading, m_readable and
 * m_printing together decide which actions are usable. The contract itself is not held but looked
 * up by id at each use, so it can be absent.
 */
#include "institution/screens/deal_page.h"

#include "core/audit.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "core/platform/share_sheet.h"
#include "core/record_lists.h"
#include "institution/contract_finance_service.h"
#include "institution/inst_fields.h"
#include "institution/screens/contract_widgets.h"
#include "kit/snack.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/pdf_output.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

DealPage::DealPage(RecordLists& lists, std::string contractId, QString language, QString currency,
                   std::function<void()> onChanged, const char* titleKey, QWidget* parent)
    : QWidget(parent), m_lists(lists), m_id(std::move(contractId)), m_language(std::move(language)),
      m_currency(std::move(currency)), m_onChanged(std::move(onChanged))
{
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_bar = new PageTitleBar(t(titleKey), [this] { Navigator::closeRoute(this); }, t("close"), this);
    const auto action = [this](const QString& glyph, const char* tip, const char* name) {
        auto* button = new QToolButton(m_bar);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(GlyphIcon::make(glyph, LedgioTheme::colour(ColourRole::Primary)));
        button->setAutoRaise(true);
        button->setToolTip(t(tip));
        button->setAccessibleName(button->toolTip());
        m_bar->addTrailing(button);
        return button;
    };
    m_share = action(QStringLiteral("⤴"), "share_whatsapp", "shareReportButton");
    m_print = action(QStringLiteral("🖨"), "print_report", "printReportButton");
    connect(m_share, &QToolButton::clicked, this, [this] { detached(shareReport()); });
    connect(m_print, &QToolButton::clicked, this, [this] { detached(printReport()); });
    column->addWidget(m_bar);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("loadingIndicator"));
    // An equal minimum and maximum of 0 makes Qt show a busy indicator instead of a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    column->addWidget(m_progress);

    m_unreadable = plainLabel(t("deals.unreadable"), this, QStringLiteral("unreadableMessage"));
    wrapWithin(m_unreadable);
    m_unreadable->setContentsMargins(16, 0, 16, 0);
    LedgioTheme::setSheet(m_unreadable, QStringLiteral("color: @danger; font-weight: bold;"));
    m_unreadable->hide();
    column->addWidget(m_unreadable);
    // A read the store failed is told, and can be tried again.
    m_retry = new QPushButton(t("deals.retry"), this);
    m_retry->setObjectName(QStringLiteral("retryReadButton"));
    m_retry->hide();
    connect(m_retry, &QPushButton::clicked, this, [this] {
        // The button stays disabled until reload() has its answer, so repeated clicks do not start
        // several reads.
        m_retry->setEnabled(false);
        m_unreadable->hide();
        m_progress->show();
        detached(reload());
    });
    column->addWidget(m_retry, 0, Qt::AlignLeading);

    m_content = new QWidget(this);
    m_content->hide();
    // What another page or computer changes shows here too.
    connect(&ContractFinanceService::instance(), &ContractFinanceService::changed, this,
            [this] { detached(reload()); });
    column->addWidget(m_content, 1);
    column->addStretch(0);
    // During this constructor the virtual call reaches DealPage's own version, not a derived one.
    // Both actions start disabled because m_loading is still true.
    updateActions();
}

void DealPage::open()
{
    // The contract keeps its id, or gets one; the list is saved so that the
    // expenses written under it find it again. A list already stored as it
    // stands is not written.
    if (m_lists.update(ContractWidgets::contractsWord(), m_id, [](Record& contract) { Audit::ensureId(contract); })) {
        // The callback is copied so that the lambda does not reach into the page when the save
        // ends, by which time the page may be closed.
        auto onChanged = m_onChanged;
        ContractWidgets::saveContracts(m_lists, this, m_language, [onChanged] {
            if (onChanged)
                onChanged();
        });
    }
    // The page shows first; the expenses follow from the event loop, never
    // within the constructor, however quickly the store answers.
    QTimer::singleShot(0, this, [this] { detached(reload()); });
}

std::optional<Record> DealPage::contract() const
{
    return m_lists.find(ContractWidgets::contractsWord(), m_id);
}

QString DealPage::t(const char* key) const
{
    return LedgioLocalizations::t(m_language, QString::fromLatin1(key));
}

void DealPage::alignAtStart(QLabel* label) const
{
    // AlignAbsolute stops Qt from swapping left and right for right-to-left content, so the side
    // worked out from the page's direction is the side used.
    label->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute
                        | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

QString DealPage::money(double amount) const
{
    return isolatedLtr(DealReport::money(amount, m_currency));
}

DealReport::Input DealPage::input() const
{
    // A contract that is no longer in the lists is replaced by an empty record, so the report code
    // gets an object in either case.
    return DealReport::Input{contract().value_or(Record(Json::object())), m_expenses, m_language, m_currency};
}

void DealPage::updateActions()
{
    // Printing blocks a second print but not sharing, which is why m_printing is tested for one
    // button alone.
    const bool ready = !m_loading && m_readable && contract().has_value();
    m_share->setEnabled(ready);
    m_print->setEnabled(ready && !m_printing);
}

QCoro::Task<> DealPage::reload()
{
    // The page can be closed while the store is read, so the pointer is checked before any member
    // is used.
    QPointer<DealPage> self(this);
    const QString id = toQString(m_id);
    ServiceOutcome<ContractFinanceService::Expenses> read = co_await ContractFinanceService::instance().expensesFor(id);
    if (!self)
        co_return;
    // This is not set to true again by later reads: during a refresh the expenses already shown
    // stay in place and the actions keep their state.
    m_loading = false;
    m_progress->hide();
    m_retry->setEnabled(true);
    if (!read.ok()) {
        // Nothing is shown as if it were all: the failure, and a way to try again.
        m_readable = false;
        m_unreadable->setText(LedgioLocalizations::fill(t("deals.read_failed"), {{QStringLiteral("{reason}"), read.detail}}));
        m_unreadable->show();
        // m_expenses keeps what an earlier read gave, but the content is hidden and m_readable is
        // false, so neither the page nor the actions present it as current.
        m_retry->show();
        m_content->hide();
        updateActions();
        // Disabling the button for a retry took the focus from it; a repeated failure gives it
        // back for keyboard users.
        m_retry->setFocus();
        Q_EMIT reloaded();
        co_return;
    }
    m_retry->hide();
    // An earlier failure may have left its reason in this label, so the fixed wording is restored
    // before the label can be shown again.
    m_unreadable->setText(t("deals.unreadable"));
    m_expenses = std::move(read.value->items);
    // A read can succeed and still find stored expenses that are not readable. The content is then
    // shown together with the message, while share and print stay off.
    m_readable = read.value->readable;
    m_unreadable->setVisible(!m_readable);
    m_content->show();
    // Runs after m_expenses and m_readable are set, because the derived page fills its content
    // from them.
    rebuild();
    updateActions();
    Q_EMIT reloaded();
}

QCoro::Task<> DealPage::shareReport()
{
    // The method is public and can be called without the button, so the state is tested here as
    // well.
    if (m_loading || !m_readable)
        co_return;
    // The text is built before the wait, and nothing of the page is used after it.
    co_await ShareSheet::get().shareText(reportText());
}

QCoro::Task<> DealPage::printReport()
{
    if (m_loading || !m_readable || m_printing)
        co_return;
    QPointer<DealPage> self(this);
    // Set before the first wait and cleared after the outcome is told, so a second call in between
    // returns at once.
    m_printing = true;
    updateActions();
    const QString title = inst::text(input().contract, "title");
    const QString jobName = t("deal_report");
    const QByteArray pdf = co_await DealReport::pdf(reportHtml(), m_language, title);
    PrintOutcome printed = PrintOutcome::Cancelled;
    // If the page was closed while the PDF was being made, nothing is sent to print. Printing is a
    // wait of its own, so the page is checked once more after it.
    if (self)
        printed = co_await PdfOutput::printPdf(pdf, jobName);
    if (!self)
        co_return;
    tellPrintOutcome(this, m_language, printed);
    m_printing = false;
    updateActions();
}

}  // namespace ledgio
