/*
 * Delegates to the merchant and documents lists, each of which registers its own counted fields.
 */
#include "shell/module_counts.h"

#include "documents/documents_store_lists.h"
#include "merchant/merchant_lists.h"

namespace ledgio {

void registerModuleCounts()
{
    MerchantLists::registerCountedFields();
    DocumentsStoreLists::registerCountedFields();
}

}  // namespace ledgio
