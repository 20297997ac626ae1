/*
 * Asks for a party's name and phone and passes them to a callback on saving. The texts given to
 * the constructor fill the fields, so one sheet serves adding and renaming; save() checks the
 * name, runs the callback and then closes the route.
 */
#include "merchant/screens/party_form_sheet.h"
#include "l10n/app_localizations.h"

#include "kit/field_problem.h"
#include "kit/navigator.h"

#include <QFormLayout>
#include <QLineEdit>

namespace ledgio {

PartyFormSheet::PartyFormSheet(const QString& language, const QString& title, const QString& name,
                               const QString& phone, std::function<void(const QString&, const QString&)> onSave,
                               QWidget* parent)
    : FormSheet(language, title, parent), m_onSave(std::move(onSave))
{
    m_name = new QLineEdit(name, this);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_phone = new QLineEdit(phone, this);
    m_phone->setObjectName(QStringLiteral("phoneField"));
    m_name->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("name")));
    form()->addRow(LedgioLocalizations::t(language, QStringLiteral("name")), FieldProblem::wrap(m_name));
    form()->addRow(LedgioLocalizations::t(language, QStringLiteral("shop_phone")), m_phone);

    saveOnReturn(m_name);
    saveOnReturn(m_phone);
    setFieldOrder({m_name, m_phone});
    m_name->setFocus();
}

bool PartyFormSheet::save()
{
    // Trimming serves the test only: a name of three spaces is refused, while " Ali " is handed on
    // with its spaces.
    if (m_name->text().trimmed().isEmpty()) {
        FieldProblem::show(m_name, LedgioLocalizations::t(language(), QStringLiteral("form.name_required")));
        return false;
    }
    if (m_onSave)
        m_onSave(m_name->text(), m_phone->text());
    // Closing comes after the callback, so the receiver has already had the texts when the route
    // ends with true.
    Navigator::closeRoute(this, QVariant(true));
    return true;
}

}  // namespace ledgio
