#pragma once

#include "personal/screens/debt_book_page.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace ledgio {

class AppState;
class DebtTrashRowsModel;
class RecordCardList;

// The debts moved to the trash, the most recently trashed first, each with
// its whole amount: restore one, delete one for good, or empty the trash.
// A full page that closes with whether it changed the book.
class DebtsTrashScreen : public DebtBookPage
{
    Q_OBJECT

public:
    explicit DebtsTrashScreen(AppState& state, QWidget* parent = nullptr);

    bool changed() const { return m_changed; }
    const std::optional<DebtsData>& snapshot() const { return m_data; }
    DebtTrashRowsModel* rows() const { return m_rows; }
    RecordCardList* list() const { return m_list; }

Q_SIGNALS:
    // The first change the page made to the book; it closes with true.
    void bookChanged();

protected:
    void leave() override;
    void rebuild() override;
    void takeLanguage() override;

private:
    void setActionTexts();
    QCoro::Task<> restore(std::string id);
    QCoro::Task<> deleteForever(std::string id);
    QCoro::Task<> emptyTrash();
    // Asks `question`; on the confirming answer runs `write`, then reloads.
    // The page stays working from the first click until it all ends.
    QCoro::Task<> confirmThenWrite(QString question, QString confirmText, std::function<QCoro::Task<ServiceOutcome<>>()> write);
    void markChanged();
    void setWorking(bool working) override;

    bool m_changed = false;
    QToolButton* m_emptyButton = nullptr;
    RecordCardList* m_list = nullptr;
    DebtTrashRowsModel* m_rows = nullptr;
    QWidget* m_empty = nullptr;
};

}  // namespace ledgio
