#pragma once

#include "documents/inst_document.h"
#include "kit/kept_place.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <string>

class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ledgio {

class AppState;

// One quote or invoice: its header and state, totals, lines and payment
// schedule; approving, rejecting and converting a quote; the payment sheet
// and the paid toggle; the official PDF; the trash; the editor. It shows
// what its last load read and loads again after each of its actions; every
// action ignores presses while one runs, and once it ends the page is where
// the user left it: scrolled as it was, the keyboard on the control the
// action came from. Closes with true once trashed.
class InstDocumentDetail : public QWidget
{
    Q_OBJECT

public:
    InstDocumentDetail(AppState& state, std::string documentId, bool hasStock, bool hasProjects, QWidget* parent = nullptr);

    const std::optional<InstDocument>& document() const { return m_doc; }
    bool isLoading() const { return m_loading; }
    // The object names of the action buttons shown ("approveAction", ...).
    QStringList actionNames() const;
    QString badgeText() const;
    QProgressBar* progress() const { return m_progress; }

    QCoro::Task<> load();
    QCoro::Task<> setStatus(std::string status);
    QCoro::Task<> convert();
    QCoro::Task<> togglePaid(std::string paymentId);
    QCoro::Task<> exportPdf();
    QCoro::Task<> trash();
    void openPaymentSheet(std::optional<std::string> paymentId);
    void openEditor();

Q_SIGNALS:
    void loaded();
    void actionEnded();

private:
    void show();
    // A fresh body in place of the one shown: its column.
    QVBoxLayout* newBody();
    // The title bar, the side toolbar and the scrolling column of the
    // document's blocks, made once per kind of document.
    void frame(bool quote);
    QWidget* blocks(QWidget* parent);
    void paymentRows(QWidget* payments, QVBoxLayout* column);
    // An action starts (false while another runs) where the user is, or
    // where a sheet was opened from; it ends back there.
    bool begin(std::optional<KeptPlace> from = std::nullopt);
    void end();
    std::string actor() const;

    AppState& m_state;
    QString m_language;
    QString m_currency;
    std::string m_id;
    bool m_hasStock = false;
    bool m_hasProjects = false;
    bool m_loading = true;
    bool m_running = false;
    bool m_readFailed = false;  // the last read of the store failed
    std::optional<InstDocument> m_doc;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;  // null while no document is shown
    bool m_framedQuote = false;
    KeptPlace m_place;
    QProgressBar* m_progress = nullptr;
    QStringList m_actions;
    QString m_badge;
};

}  // namespace ledgio
