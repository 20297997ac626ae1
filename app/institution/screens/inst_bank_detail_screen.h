#pragma once

#include "institution/screens/inst_detail_screen.h"

#include <QString>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QTableView;

namespace ledgio {

class BankMovementModel;
class RecordLists;

// The page of one account inside the accounts popup: the balance card, the
// deposit, withdraw and transfer buttons, and the movements, newest first.
// Both entries of a transfer are stored by one save.
class InstBankDetailScreen : public InstDetailScreen
{
    Q_OBJECT

public:
    InstBankDetailScreen(RecordLists& lists, std::string accountId, QString language, QString currency,
                         std::function<void()> onChanged, QWidget* parent = nullptr);

    void refresh() override;
    // The movement sheet of a type: "deposit", "withdraw" or "transfer".
    void addMovement(const QString& type);

    QTableView* movements() const { return m_view; }

private:
    BankMovementModel* m_model = nullptr;
};

}  // namespace ledgio
