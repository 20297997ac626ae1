#pragma once

#include <QString>

class QWidget;

namespace ledgio {

// What the dialogs of the platform plug-ins share: their language and the
// window they belong to.
class PluginTexts
{
public:
    // The text in the language the user chose for the application (the
    // "language" preference; Arabic when none is chosen yet).
    static QString pick(const QString& ar, const QString& en, const QString& fr);

    // The window a plug-in dialog opens over: the active window, else none.
    static QWidget* dialogParent();
};

}  // namespace ledgio
