/*
 * Shows the list of quotes or of invoices and brings it up to date after a document was opened.
 * The constructor builds a stack of three pages (a busy page, the table and an empty hint) and
 * starts load(), which fills the model and picks the page to show. Opening a new document or a row
 * shows another page, waits until it closes and then runs load() again. Loads can overlap, so a
 * run number shared by them decides which result counts.
 */
#include "documents/screens/inst_documents_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "documents/inst_docs_service.h"
#include "documents/inst_document_list_model.h"
#include "documents/inst_texts.h"
#include "documents/screens/inst_document_detail.h"
#include "documents/screens/inst_document_editor.h"
#include "kit/block_meter.h"
#include "kit/busy_page.h"
#include "kit/desktop_layout.h"
#include "kit/page_title_bar.h"
#include "kit/placeholder_page.h"
#include "kit/plain_label.h"
#include "kit/record_table_view.h"
#include "kit/snack.h"
#include "l10n/app_localizations.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ledgio {

InstDocumentsScreen::InstDocumentsScreen(AppState& state, QString docType, bool hasStock, bool hasProjects, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_language(state.language()),
      m_currency(state.currency()),
      m_docType(std::move(docType)),
      m_hasStock(hasStock),
      m_hasProjects(hasProjects)
{
    // Reads the member because docType was moved from above. A type other than kQuote gets the
    // invoice texts.
    const bool quotes = m_docType == QLatin1String(InstDocument::kQuote);
    setObjectName(QStringLiteral("instDocumentsScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new PageTitleBar(itr(m_language, quotes ? QStringLiteral("inst_quotes") : QStringLiteral("inst_invoices")), {},
                                   QString(), this);
    m_new = title->addAddButton(itr(m_language, quotes ? QStringLiteral("new_quote") : QStringLiteral("new_invoice")),
                                QStringLiteral("newDocumentButton"));
    connect(m_new, &QPushButton::clicked, this, [this] { openNew(); });
    column->addWidget(title);

    m_pages = new QStackedWidget(this);
    // The first page added to a QStackedWidget becomes the current one, so this stays in view
    // until the first load ends.
    m_pages->addWidget(busyPage(QString(), m_pages));

    m_model = new InstDocumentListModel(m_language, m_currency, this);
    auto* rows = new RecordTableView(m_model, -1, 64, true, m_language, m_pages);
    rows->setObjectName(QStringLiteral("documentRows"));
    rows->setAccessibleName(itr(m_language, quotes ? QStringLiteral("inst_quotes") : QStringLiteral("inst_invoices")));
    connect(rows, &RecordTableView::openRequested, this, [this](int row) { openRow(row); });
    m_view = rows;
    m_pages->addWidget(rows);
    m_empty = plainLabel((quotes ? QStringLiteral("📄\n") : QStringLiteral("🧾\n"))
                                 + itr(m_language, quotes ? QStringLiteral("no_quotes") : QStringLiteral("no_invoices")),
                         m_pages, QStringLiteral("emptyHint"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey; font-size: 15pt;"));
    m_pages->addWidget(m_empty);
    column->addWidget(m_pages, 1);
    // Comes last: a QCoro task runs at once up to its first wait, and load() works with the model,
    // the pages and the hint made above.
    detached(load());
}

QString InstDocumentsScreen::emptyText() const
{
    return m_pages->currentWidget() == m_empty ? m_empty->text() : QString();
}

QCoro::Task<> InstDocumentsScreen::load()
{
    QPointer<InstDocumentsScreen> self(this);
    // Each call takes the next number. If run 1 is still reading when run 2 starts, run 1 finds
    // m_loadRun at 2 and leaves without touching the list, so an older read cannot replace a newer
    // one.
    const quint64 run = ++m_loadRun;
    auto documents = co_await InstDocsService::instance().ofType(m_docType.toStdString());
    if (!self || run != m_loadRun)
        co_return;
    m_loading = false;
    // A store that could not be read leaves the documents shown as they were.
    const bool quotes = m_docType == QLatin1String(InstDocument::kQuote);
    QString emptyKey = quotes ? QStringLiteral("no_quotes") : QStringLiteral("no_invoices");
    if (documents.ok()) {
        m_model->setDocuments(std::move(*documents.value));
    } else {
        // After a failure the hint names it too, in place of claiming that there are no documents.
        // It comes into view only when the model holds none.
        emptyKey = QStringLiteral("read_failed");
        showAppSnack(this, SnackBar::coloured(itr(m_language, emptyKey), SnackBar::kFailure));
    }
    m_empty->setText((quotes ? QStringLiteral("📄\n") : QStringLiteral("🧾\n")) + itr(m_language, emptyKey));
    const bool none = m_model->documents().empty();
    m_pages->setCurrentWidget(none ? static_cast<QWidget*>(m_empty) : m_view);
    BlockMeter::markWhenWindowPainted(this, QStringLiteral("documents shown"));
    Q_EMIT loaded();
}

void InstDocumentsScreen::openNew()
{
    QPointer<InstDocumentsScreen> self(this);
    auto* editor = new InstDocumentEditor(m_state, m_docType, std::nullopt, m_hasStock, m_hasProjects);
    // The lambda captures nothing, because its closure is gone once this statement ends.
    // Parameters are copied into the coroutine's frame and last through the wait.
    [](QPointer<InstDocumentsScreen> self, QWidget* editor, QString back) -> QCoro::Task<> {
        co_await DesktopLayout::showPage(self, editor, back);
        if (self)
            co_await self->load();
    }(self, editor, LedgioLocalizations::t(m_language, QStringLiteral("nav.back")));
}

void InstDocumentsScreen::openRow(int row)
{
    const InstDocument* document = m_model->shownAt(row);
    if (!document)
        return;
    QPointer<InstDocumentsScreen> self(this);
    // The page gets the id and not the pointer, since a later load replaces the model's list.
    auto* page = new InstDocumentDetail(m_state, document->id, m_hasStock, m_hasProjects);
    page->setAccessibleName(itr(m_language, document->isQuote() ? QStringLiteral("quote") : QStringLiteral("invoice")));
    [](QPointer<InstDocumentsScreen> self, QWidget* page, QString back) -> QCoro::Task<> {
        co_await DesktopLayout::showPage(self, page, back);
        if (self)
            co_await self->load();
    }(self, page, LedgioLocalizations::t(m_language, QStringLiteral("nav.back")));
}

}  // namespace ledgio
