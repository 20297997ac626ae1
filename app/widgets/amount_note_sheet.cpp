/*
 * A small form for an amount and a note. Save, or Enter in either field, reads the amount; if it
 * is valid, the callback receives both values and the route closes with true. Cancel closes the
 * route without a result and without calling back.
 */
#include "widgets/amount_note_sheet.h"

#include "l10n/app_localizations.h"
#include "models/party_transaction.h"
#include "widgets/navigator.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ledgio {

AmountNoteSheet::AmountNoteSheet(const QString& language, const QString& title, const QColor& color,
                                 const QString& currency, std::function<void(double, const QString&)> onSave,
                                 QWidget* parent)
    : QWidget(parent), m_onSave(std::move(onSave))
{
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
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    column->addWidget(heading);

    auto* form = new QFormLayout();
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    // Only a hint for on-screen keyboards; the text is checked in save().
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->installEventFilter(this);
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("noteField"));
    form->addRow(QStringLiteral("%1 (%2)").arg(t("amount"), currency), m_amount);
    form->addRow(t("note"), m_note);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = new QPushButton(t("cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = new QPushButton(t("save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; padding: 6px 18px; "
                                         "border-radius: 6px; }")
                              .arg(color.name()));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] { Navigator::closeRoute(this); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // Enter triggering a default button is a service of QDialog, and this is a plain widget, so
    // both fields call save() themselves.
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { save(); });
    connect(m_note, &QLineEdit::returnPressed, this, [this] { save(); });
    setTabOrder(m_amount, m_note);
    setTabOrder(m_note, m_cancel);
    setTabOrder(m_cancel, m_save);
    m_amount->setFocus();
}

// Releasing the mouse in the amount field selects its whole text, so typing replaces it. The
// filter runs before the field handles the event, hence the zero timer: the selection comes after
// the field's own handling. With the field as context, the call is dropped if the field is gone.
bool AmountNoteSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_amount && event->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, m_amount, [field = m_amount] { field->selectAll(); });
    return QWidget::eventFilter(watched, event);
}

// Returns false and leaves the sheet open when the amount cannot be read, so the user can correct
// it.
bool AmountNoteSheet::save()
{
    const auto amount = PartyTransaction::readEntryAmount(m_amount->text());
    if (!amount)
        return false;
    // The callback may be empty. It runs before the route closes, while the fields still exist.
    if (m_onSave)
        m_onSave(*amount, m_note->text());
    Navigator::closeRoute(this, QVariant(true));
    return true;
}

}  // namespace ledgio
