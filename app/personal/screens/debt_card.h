#pragma once

#include "personal/debts_data.h"

#include <QFrame>
#include <QString>

#include <functional>

class QPushButton;

namespace ledgio {

// One debt of the list: the person and what remains, the due badge, the
// progress, the note, the dates and, while the debt is active, its actions.
// A done debt is drawn faded. It keeps no state of its own.
class DebtCard : public QFrame
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> open;
        std::function<void()> partialPayment;
        std::function<void()> settle;
        std::function<void()> remind;
        std::function<void()> remove;
    };

    DebtCard(const Debt& debt, const DebtsData& data, const QString& lang, const QString& currency, Actions actions,
             QWidget* parent = nullptr);

    const std::string& debtId() const { return m_debtId; }
    // Shows that a change of this card runs: its actions wait until it ends.
    void setWorking(bool working);

private:
    std::string m_debtId;
};

}  // namespace ledgio
