#pragma once

#include <QString>

class QWidget;

namespace ledgio {

// What the dialogs of the platform plug-ins share: their language and the
// window they belong to.
class PluginTexts
{
public:
    // The language the user chose for the application (the "language"
    // preference; Arabic when none is chosen yet): the dialogs read their
    // texts ("plugin.<key>") in it through LedgioLocalizations.
    static QString language();

    // The window a plug-in dialog opens over: the active window, else none.
    static QWidget* dialogParent();
};

}  // namespace ledgio
