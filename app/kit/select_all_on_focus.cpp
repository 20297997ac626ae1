/*
 * Waits one turn of the event loop before selecting, because the mouse press that brings the focus
 * would otherwise clear the selection by placing the cursor.
 */
#include "kit/select_all_on_focus.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace ledgio {

void SelectAllOnFocus::install(QLineEdit* field)
{
    field->installEventFilter(new SelectAllOnFocus(field));
}

bool SelectAllOnFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    return false;
}

}  // namespace ledgio
