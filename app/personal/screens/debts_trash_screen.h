#pragma once

#include "personal/debts_data.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace ledgio {

class AppState;
class DebtsService;
class PageTitleBar;

// The debts moved to the trash, the most recently trashed first, each with
// its whole amount: restore one, delete one for good, or empty the trash.
// A full page that closes with whether it changed the book.
class DebtsTrashScreen : public QWidget
{
    Q_OBJECT

public:
    explicit DebtsTrashScreen(AppState& state, QWidget* parent = nullptr);

    bool changed() const { return m_changed; }
    const std::optional<DebtsData>& snapshot() const { return m_data; }
    QCoro::Task<> reload();

Q_SIGNALS:
    // The first change the page made to the book; it closes with true.
    void bookChanged();
    void reloaded();
    void changeEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void takeLanguage();
    QWidget* trashCard(const Debt& debt, const DebtsData& data);
    QCoro::Task<> restore(std::string id);
    QCoro::Task<> deleteForever(std::string id);
    QCoro::Task<> emptyTrash();
    // Asks `question`; on the confirming answer runs `write`, then reloads.
    // The page stays working from the first click until it all ends.
    QCoro::Task<> confirmThenWrite(QString question, QString confirmText, std::function<QCoro::Task<>()> write);
    void markChanged();
    void setWorking(bool working);
    // A write failed: the page is usable again and a red line says that
    // nothing was changed.
    void endFailedWrite(const std::exception& error);

    AppState& m_state;
    DebtsService& m_service;
    QString m_lang;
    QString m_currency;
    std::optional<DebtsData> m_data;
    bool m_changed = false;
    bool m_loadStarted = false;
    int m_loadRun = 0;

    PageTitleBar* m_title = nullptr;
    QToolButton* m_emptyButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_loadError = nullptr;
    QWidget* m_scroll = nullptr;
    QPointer<QWidget> m_body;
};

}  // namespace ledgio
