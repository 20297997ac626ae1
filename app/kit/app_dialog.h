#pragma once

#include "kit/navigator.h"

#include <QCoroTask>
#include <QString>

class QBoxLayout;
class QWidget;

namespace ledgio {

// A small dialog on the nearest navigator (inside a module popup it stays
// in the popup): a white card with rounded corners over a dimmed backdrop;
// a click beside it or Escape closes it with no value.
class AppDialog
{
public:
    // Shows `content`; completes with the value the content closes its
    // route with (Navigator::closeRoute), none when dismissed or when
    // `context` goes.
    static QCoro::Task<Navigator::Result> show(QWidget* context, QWidget* content);

    // A question with a cancel button (answers false) and a confirming
    // button (answers true), red when `destructive`. Dismissing it answers false.
    static QCoro::Task<bool> confirm(QWidget* context, QString title, QString question, QString cancelText,
                                     QString confirmText, bool destructive = true);

    // The short rounded bar at the top of a sheet, centred in `column`.
    static void addHandle(QBoxLayout* column, QWidget* parent);
};

}  // namespace ledgio
