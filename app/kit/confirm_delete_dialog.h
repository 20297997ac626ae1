#pragma once

#include "core/json.h"

#include <QMessageBox>

#include <functional>

class QPushButton;

namespace ledgio {

// The modal question before a record is removed for good: "Confirm Delete"
// with "cancel" and a red "delete", and under the title, when given, what is
// removed (plain text). It opens without blocking; the delete button runs
// `onDelete`, then the dialog closes and deletes itself.
class ConfirmDeleteDialog : public QMessageBox
{
    Q_OBJECT

public:
    ConfirmDeleteDialog(const QString& language, std::function<void()> onDelete, QWidget* parent,
                        const QString& detail = QString());

    static ConfirmDeleteDialog* ask(QWidget* parent, const QString& language, std::function<void()> onDelete,
                                    const QString& detail = QString());
    // Asks before the record at `position` of `list` is removed, then removes
    // it and calls `onRemoved`. The record is found again by its id (one
    // without an id as it was), so that a change of the list while the
    // question is open cannot make it remove another one; once `parent` is
    // gone nothing is removed. Nothing opens for a position out of range.
    static ConfirmDeleteDialog* askToRemove(QWidget* parent, const QString& language, RecordList& list, int position,
                                            std::function<void()> onRemoved, const QString& detail = QString());

    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }
    // What is removed, as shown under the title; "" when none is given.
    QString detail() const;

private:
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace ledgio
