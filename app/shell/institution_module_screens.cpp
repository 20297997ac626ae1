/*
 * Registers, by module key, the factories that build the institution's module screens. The
 * factories capture nothing and take what they need from the context passed to them, so
 * registering them needs no application state. The contracts screen also receives a callback that
 * starts the invoice flow for one payment of a contract.
 */
#include "shell/institution_module_screens.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "documents/inst_document.h"
#include "documents/screens/inst_documents_screen.h"
#include "documents/screens/inst_inventory_screen.h"
#include "documents/screens/inst_invoice_flow.h"
#include "documents/screens/inst_invoice_settings_screen.h"
#include "institution/inst_lists.h"
#include "institution/screens/contract_doors.h"
#include "institution/screens/inst_contracts_screen.h"
#include "institution/screens/inst_modules.h"

namespace ledgio {

namespace {

// The pages the contract detail opens from the modules built on the
// institution.
ContractDoors contractDoors(AppState& state)
{
    ContractDoors doors;
    // Holds a reference to the state, not a copy, so the state must outlive every copy of this
    // callback. Currency and language are read when it is called, not when the contracts screen is
    // built.
    doors.officialInvoice = [&state](QWidget* context, RecordLists& lists, const std::string& contractId, int paymentIndex,
                                     std::function<void()> serialGiven) {
        // The caller gets no result back from the flow; serialGiven is moved into it and must not
        // be used here afterwards.
        detached(InstitutionInvoiceFlow::generate(context, lists, contractId, paymentIndex, state.currency(),
                                                     state.language(), std::move(serialGiven)));
    };
    return doors;
}

}  // namespace

void provideInstitutionModuleScreens()
{
    // One line per screen, keyed by its module key. A key provided nowhere
    // opens a placeholder.
    InstitutionModules::provide(QStringLiteral("contracts"), [](const InstitutionModuleContext& c) -> QWidget* {
        return new InstContractsScreen(c.lists, c.state, c.refresh, contractDoors(c.state));
    });
    InstitutionModules::provide(QStringLiteral("inst_inventory"), [](const InstitutionModuleContext& c) -> QWidget* {
        return new InstInventoryScreen(c.state);
    });
    InstitutionModules::provide(QStringLiteral("inst_quotes"), [](const InstitutionModuleContext& c) -> QWidget* {
        // Quotes and invoices share this class and differ only in the document type passed. Both
        // flags are read when the factory runs, not at registration.
        return new InstDocumentsScreen(c.state, QString::fromLatin1(InstDocument::kQuote), c.state.instHasInventory(),
                                       c.state.instHasProjects());
    });
    InstitutionModules::provide(QStringLiteral("inst_invoices"), [](const InstitutionModuleContext& c) -> QWidget* {
        return new InstDocumentsScreen(c.state, QString::fromLatin1(InstDocument::kInvoice), c.state.instHasInventory(),
                                       c.state.instHasProjects());
    });
    InstitutionModules::provide(QStringLiteral("invoice_settings"), [](const InstitutionModuleContext& c) -> QWidget* {
        // Passes only the language as it is at this moment, not the state.
        return new InstitutionInvoiceSettingsScreen(c.state.language());
    });
}

}  // namespace ledgio
