#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace ledgio {

// A small information dialog: a sign, an optional title, a plain text and
// one "ok" button; a click beside it or Escape closes it too.
class MessageDialog
{
public:
    // Completes when the dialog is closed. `parent` may go away meanwhile.
    static QCoro::Task<> show(QWidget* parent, const QString& lang, const QString& title, const QString& text,
                              const QString& sign = QString(), bool centred = false);
    // The dialog's object name, for finding it.
    static constexpr char kObjectName[] = "messageDialog";
};

}  // namespace ledgio
