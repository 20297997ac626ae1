#pragma once

#include "core/json.h"
#include "institution/contract_expense.h"
#include "institution/deal_report.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace ledgio {

class PageTitleBar;
class RecordLists;

// What the deal expenses and the deal report of one contract share: the
// contract read from the held lists by its id, its deal expenses read when
// the page opens and after every change, the title bar with share and print
// (usable once the expenses are read, and only when they could be read), the
// progress shown while they load and the message shown when the stored
// expenses cannot be read.
//
// On opening the contract keeps its "id" (it gets one if it had none) and
// the contract list is saved, so that the expenses stay tied to it; the
// change callback follows that save.
class DealPage : public QWidget
{
    Q_OBJECT

public:
    bool loading() const { return m_loading; }
    bool readable() const { return m_readable; }
    const std::vector<ContractExpense>& expenses() const { return m_expenses; }
    std::optional<Record> contract() const;
    const std::string& contractId() const { return m_id; }

    QToolButton* shareButton() const { return m_share; }
    QToolButton* printButton() const { return m_print; }
    QLabel* unreadableMessage() const { return m_unreadable; }

    // The report as text, and as the printed document.
    virtual QString reportText() const = 0;
    virtual QString reportHtml() const = 0;
    QCoro::Task<> shareReport();
    QCoro::Task<> printReport();

    // Reads the expenses again and shows them.
    QCoro::Task<> reload();

Q_SIGNALS:
    // A read of the expenses ended and the page shows it.
    void reloaded();

protected:
    DealPage(RecordLists& lists, std::string contractId, QString language, QString currency,
             std::function<void()> onChanged, const char* titleKey, QWidget* parent);
    // Gives the id, saves the contracts and reads the expenses; the derived
    // page calls it at the end of its constructor.
    void open();

    QString t(const char* key) const;
    // Keeps a label's text at the start side of the page, whatever the
    // direction of the text itself.
    void alignAtStart(QLabel* label) const;
    QString money(double amount) const;
    DealReport::Input input() const;
    const QString& language() const { return m_language; }
    const QString& currency() const { return m_currency; }
    RecordLists& lists() const { return m_lists; }

    // The page's own content, shown once the expenses are read.
    QWidget* content() const { return m_content; }
    // Fills content() again from what is read.
    virtual void rebuild() = 0;
    // Share and print follow the state; the derived page may add its own.
    virtual void updateActions();

private:
    RecordLists& m_lists;
    std::string m_id;
    QString m_language;
    QString m_currency;
    std::function<void()> m_onChanged;
    std::vector<ContractExpense> m_expenses;
    bool m_loading = true;
    bool m_readable = true;
    bool m_printing = false;
    PageTitleBar* m_bar = nullptr;
    QToolButton* m_share = nullptr;
    QToolButton* m_print = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_unreadable = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_content = nullptr;
};

}  // namespace ledgio
