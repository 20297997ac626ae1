#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace ledgio {

// The note tab of the sale dialog: a note that goes with the sale, and with
// a return made while the dialog is open.
class SellerSaleNoteTab : public QWidget
{
    Q_OBJECT

public:
    explicit SellerSaleNoteTab(const QString& language, QWidget* parent = nullptr);

    QString note() const;

private:
    QPlainTextEdit* m_note = nullptr;
};

}  // namespace ledgio
