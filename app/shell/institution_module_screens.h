#pragma once

namespace ledgio {

// Hands the institution frame the module screens it cannot include: those
// of the modules built on the institution's records (the documents'
// products, quotes, invoices and header settings). Called once, when the
// shell is loaded.
void provideInstitutionModuleScreens();

}  // namespace ledgio
