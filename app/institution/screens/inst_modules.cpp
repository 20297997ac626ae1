/*
 * Keeps one table from module key to maker, filled by provide() and read by provided() and make();
 * an empty maker takes its key out, so make() can call what it finds.
 */
#include "institution/screens/inst_modules.h"

#include <QHash>

namespace ledgio {

namespace {

QHash<QString, InstitutionModuleMaker>& makers()
{
    // Built on first use, so provide() may run even during static initialisation.
    static QHash<QString, InstitutionModuleMaker> all;
    return all;
}

}  // namespace

void InstitutionModules::provide(const QString& key, InstitutionModuleMaker maker)
{
    if (maker)
        makers().insert(key, std::move(maker));
    else
        makers().remove(key);
}

bool InstitutionModules::provided(const QString& key)
{
    return makers().contains(key);
}

QWidget* InstitutionModules::make(const QString& key, const InstitutionModuleContext& context)
{
    const auto it = makers().constFind(key);
    return it == makers().cend() ? nullptr : (*it)(context);
}

}  // namespace ledgio
