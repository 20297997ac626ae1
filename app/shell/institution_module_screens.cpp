#include "shell/institution_module_screens.h"

#include "documents/screens/inst_inventory_screen.h"
#include "documents/screens/institution_invoice_settings_screen.h"
#include "core/app_state.h"
#include "institution/screens/institution_modules.h"

namespace ledgio {

void provideInstitutionModuleScreens()
{
    // One line per screen, keyed by its module key. A key provided nowhere
    // opens a placeholder.
    InstitutionModules::provide(QStringLiteral("inst_inventory"), [](const InstitutionModuleContext& c) -> QWidget* {
        return new InstInventoryScreen(c.state);
    });
    InstitutionModules::provide(QStringLiteral("invoice_settings"), [](const InstitutionModuleContext& c) -> QWidget* {
        return new InstitutionInvoiceSettingsScreen(c.state.language());
    });
}

}  // namespace ledgio
