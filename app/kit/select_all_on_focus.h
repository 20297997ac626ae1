#pragma once

#include <QObject>

class QLineEdit;

namespace ledgio {

// Selects the whole text of a field when it is clicked or tabbed into, so
// that a typed number replaces the one shown.
class SelectAllOnFocus : public QObject
{
public:
    using QObject::QObject;

    // Gives `field` the behaviour; the filter lives as long as the field.
    static void install(QLineEdit* field);

    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ledgio
