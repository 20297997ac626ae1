/*
 * Builds a form for a name and a phone number and passes both to a callback on saving. The Save
 * button and the Return key in either field lead to save(), which calls the callback and then
 * closes the route with true. Cancel closes the route with no result, so whoever opened the sheet
 * can tell the two apart.
 */
#include "widgets/party_form_sheet.h"

#include "l10n/app_localizations.h"
#include "widgets/navigator.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgio {

PartyFormSheet::PartyFormSheet(const QString& language, const QString& title, const QString& name,
                               const QString& phone, std::function<void(const QString&, const QString&)> onSave,
                               QWidget* parent)
    : QWidget(parent), m_onSave(std::move(onSave))
{
    // Keys are read as Latin-1, so they must be plain literals. The lambda holds the language by
    // reference and is used only inside the constructor.
    auto t = [&](const char* key) { return LedgioLocalizations::t(language, QString::fromLatin1(key)); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 20);
    column->setSpacing(12);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    column->addWidget(heading);

    auto* form = new QFormLayout();
    m_name = new QLineEdit(name, this);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_phone = new QLineEdit(phone, this);
    m_phone->setObjectName(QStringLiteral("phoneField"));
    form->addRow(t("name"), m_name);
    form->addRow(t("shop_phone"), m_phone);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = new QPushButton(t("cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = new QPushButton(t("save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] { Navigator::closeRoute(this); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // A default button answers Return only inside a dialog, and this sheet is a plain widget, so
    // the fields start the save themselves.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { save(); });
    connect(m_phone, &QLineEdit::returnPressed, this, [this] { save(); });
    setTabOrder(m_name, m_phone);
    setTabOrder(m_phone, m_cancel);
    setTabOrder(m_cancel, m_save);
    m_name->setFocus();
}

bool PartyFormSheet::save()
{
    // Only the name is required: an empty one returns false without a message and keeps the sheet
    // open, while an empty phone is passed on as it is.
    if (m_name->text().isEmpty())
        return false;
    if (m_onSave)
        m_onSave(m_name->text(), m_phone->text());
    Navigator::closeRoute(this, QVariant(true));
    return true;
}

}  // namespace ledgio
