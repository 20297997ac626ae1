#pragma once

#include "core/service_outcome.h"
#include "personal/debts_data.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace ledgio {

class AppState;
class DebtsService;
class PageTitleBar;

// A full page over the debt book: a title bar with its back arrow, the
// loading line and the line that says why the book could not be read, above
// the page's own content. The page reads the book when it is first shown and
// again whenever another device changes it, and takes a new language or
// currency at once; a page whose last read failed reads again then, so that
// the failure is told in the new language.
class DebtBookPage : public QWidget
{
    Q_OBJECT

public:
    // Reads the book; the page is rebuilt from it, or says why it could not.
    QCoro::Task<> reload();

Q_SIGNALS:
    // A read of the book ended (the page shows it or why it failed).
    void reloaded();
    // A change the page made ended: written, refused or failed.
    void changeEnded();

protected:
    DebtBookPage(AppState& state, const QString& objectName, const QString& titleKey, QWidget* parent);

    // Where the page lays out its own content, under the loading lines.
    QVBoxLayout* column() const { return m_column; }
    // The back arrow: closes the page.
    virtual void leave();
    virtual void rebuild() = 0;
    // The page's own texts in the new language; the title is done already.
    virtual void takeLanguage() {}
    // A read ended; `loaded` tells whether the book is in `m_data`.
    virtual void read(bool loaded);
    // The page's controls off, with a busy cursor, while a change runs.
    virtual void setWorking(bool working) { Q_UNUSED(working); }
    // A write failed: the page is usable again, a red line says that
    // nothing was changed, and the change ends.
    void endFailedWrite(ServiceFailure failure);
    void showEvent(QShowEvent* event) override;

    AppState& m_state;
    DebtsService& m_service;
    QString m_lang;
    QString m_currency;
    std::optional<DebtsData> m_data;
    PageTitleBar* m_title = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_loadError = nullptr;

private:
    void languageChanged();

    QString m_titleKey;
    QVBoxLayout* m_column = nullptr;
    bool m_loadStarted = false;
    int m_loadRun = 0;
};

}  // namespace ledgio
