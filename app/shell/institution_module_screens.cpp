#include "shell/institution_module_screens.h"

#include "institution/screens/institution_modules.h"

namespace ledgio {

void provideInstitutionModuleScreens()
{
    // One line per screen, keyed by its module key, for example:
    //   InstitutionModules::provide(QStringLiteral("inst_invoices"), [](const InstitutionModuleContext& c) {
    //       return new InstDocumentsScreen(c.state, QStringLiteral("invoice"));
    //   });
    // A key provided nowhere opens a placeholder.
}

}  // namespace ledgio
