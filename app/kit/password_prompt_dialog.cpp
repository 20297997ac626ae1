/*
 * Builds a password prompt in its constructor and afterwards only changes the state of its
 * widgets. The buttons and the Escape key meet in one signal, answered(), which carries the
 * choice. The caller then reads text(), may call setBusy() during its check, and answers a refusal
 * with setError() and perhaps clearText().
 */
#include "kit/password_prompt_dialog.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "kit/plain_label.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

PasswordPromptDialog::PasswordPromptDialog(const QString& lang, const QString& title, const QString& fieldLabel,
                                           const QString& cancelText, const QString& confirmText,
                                           const QString& forgotText, QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
    setWindowTitle(title);
    // The child widgets inherit this direction, so in Arabic the eye button lands on the left of
    // the field.
    setLayoutDirection(lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    setMinimumWidth(360);

    auto* layout = new QVBoxLayout(this);
    auto* heading = plainLabel(QStringLiteral("🔒 ") + title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    layout->addWidget(heading);

    auto* label = plainLabel(fieldLabel, this);
    layout->addWidget(label);

    auto* row = new QHBoxLayout;
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("passwordField"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setAccessibleName(fieldLabel);
    label->setBuddy(m_field);
    row->addWidget(m_field, 1);
    m_eye = new QToolButton(this);
    m_eye->setObjectName(QStringLiteral("showPassword"));
    m_eye->setCheckable(true);
    m_eye->setText(QStringLiteral("👁"));
    const QString showText = LedgioLocalizations::t(lang, QStringLiteral("password.show"));
    m_eye->setToolTip(showText);
    m_eye->setAccessibleName(showText);
    // Only the display changes: text() gives the typed password in either echo mode.
    connect(m_eye, &QToolButton::toggled, this, [this](bool shown) {
        m_field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    row->addWidget(m_eye);
    layout->addLayout(row);

    m_error = plainLabel(QString(), this, QStringLiteral("errorLine"));
    wrapWithin(m_error);
    LedgioTheme::setSheet(m_error, QStringLiteral("color: @danger;"));
    // A hidden label takes no room in the layout, so the dialog has no gap under the field until
    // setError() shows a text.
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The order of the calls below is the order of the buttons along the reading direction. The
    // click handler outlives this constructor, so it copies the choice rather than referring to
    // it.
    auto addButton = [&](const QString& text, Choice choice, const char* name) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one.
        button->setAutoDefault(false);
        button->setDefault(false);
        connect(button, &QPushButton::clicked, this, [this, choice] { Q_EMIT answered(choice); });
        buttons->addWidget(button);
        m_buttons << button;
    };
    addButton(cancelText, Cancel, "cancelButton");
    if (!forgotText.isEmpty())
        addButton(forgotText, Forgot, "forgotButton");
    addButton(confirmText, Confirm, "confirmButton");
    layout->addLayout(buttons);

    m_field->setFocus();
}

QString PasswordPromptDialog::text() const
{
    return m_field->text();
}

void PasswordPromptDialog::clearText()
{
    m_field->clear();
}

void PasswordPromptDialog::setError(const QString& error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

QString PasswordPromptDialog::error() const
{
    // A label counts as visible only while its dialog is shown too, so a text set before that
    // reads as empty here.
    return m_error->isVisible() ? m_error->text() : QString();
}

void PasswordPromptDialog::setBusy(bool busy)
{
    for (QPushButton* button : m_buttons)
        button->setEnabled(!busy);
}

void PasswordPromptDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter and Return do nothing of their own; Escape cancels as the button does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning here skips QDialog's own handling, which looks for a default button to click.
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // QDialog would reject and close on Escape; here the dialog stays open until the caller
        // closes it, as after a button.
        Q_EMIT answered(Cancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace ledgio
