#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ledgio {

class AppState;
class InstitutionLists;

// What a module screen of the institution frame is given.
struct InstitutionModuleContext
{
    AppState& state;
    // The frame's lists, lent by reference: a screen changes the records of
    // its list in place, then calls `refresh`.
    InstitutionLists& lists;
    // The frame shows the change on its dashboard and saves what changed.
    std::function<void()> refresh;
};

using InstitutionModuleMaker = std::function<QWidget*(const InstitutionModuleContext&)>;

// The module screens the institution frame opens, by module key
// ("employees", "inst_invoices", ...). The frame fills in the screens of
// this folder; the shell provides those that live in modules built on the
// institution (the documents' products, quotes, invoices and header
// settings), as it provides the settings panel. A key nothing provides
// opens a placeholder.
class InstitutionModules
{
public:
    // From now on `key` opens the screen `maker` builds (replacing an
    // earlier maker of that key).
    static void provide(const QString& key, InstitutionModuleMaker maker);
    static bool provided(const QString& key);
    // The screen of `key`; nullptr when nothing provides it.
    static QWidget* make(const QString& key, const InstitutionModuleContext& context);
};

}  // namespace ledgio
