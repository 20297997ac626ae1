#pragma once

#include "institution/entry_history_model.h"

namespace ledgio {

// The movements of one account in list order (newest first): an arrow, the
// label ("Transfer" for both transfer types), the note, the date and the
// amount with its sign, green for money in and red for money out.
// setAccount() after every change of the account.
class BankMovementModel : public EntryHistoryModel
{
    Q_OBJECT

public:
    BankMovementModel(QString language, QString currency, QObject* parent = nullptr);

    void setAccount(const Record& account) { setRecord(account); }

private:
    Look lookOf(const QString& type) const override;
};

}  // namespace ledgio
