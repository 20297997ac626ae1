/*
 * Shows a modal password prompt and keeps it open until a check succeeds or the user cancels.
 * Confirming moves the typed text out of the field, locks the input and runs the check on a worker
 * thread; a watcher brings the result back to the interface thread. A success accepts the dialog,
 * while a failure shows an error and unlocks the input for another try.
 */
#include "password_dialog.h"

#include "plugin_texts.h"

#include "l10n/app_localizations.h"

#include <QDialogButtonBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace ledgio {

namespace {

// Plain text format keeps markup in a reason or a user name from being interpreted.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

PasswordDialog::PasswordDialog(const QString& reason, const QString& userName, Check check, QWidget* parent)
    : QDialog(parent), m_check(std::move(check))
{
    setWindowTitle(QStringLiteral("Ledgio"));
    setModal(true);

    const QString language = PluginTexts::language();
    auto* layout = new QVBoxLayout(this);
    if (!reason.isEmpty())
        layout->addWidget(plainLabel(reason, this));
    layout->addWidget(plainLabel(
            LedgioLocalizations::fill(LedgioLocalizations::t(language, QStringLiteral("plugin.computer_password")),
                                      {{QStringLiteral("{user}"), userName}}),
            this));
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password);
    m_error = plainLabel(QString(), this);
    m_error->setStyleSheet(QStringLiteral("color: #b3261e;"));
    m_error->hide();
    layout->addWidget(m_error);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)
            ->setText(LedgioLocalizations::t(language, QStringLiteral("plugin.confirm")));
    m_buttons->button(QDialogButtonBox::Cancel)
            ->setText(LedgioLocalizations::t(language, QStringLiteral("plugin.cancel")));
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &PasswordDialog::startCheck);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_password->setFocus();
}

void PasswordDialog::startCheck()
{
    // An empty field starts no check and shows no error.
    if (m_password->text().isEmpty())
        return;
    QByteArray password = m_password->text().toUtf8();
    m_password->clear();
    // With the field and the confirm button disabled, a second check cannot start while one runs.
    // Cancel stays usable.
    m_password->setEnabled(false);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_error->hide();

    // The watcher goes with the dialog: a check that ends after the dialog
    // was closed is ignored.
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        watcher->deleteLater();
        checkEnded(watcher->result());
    });
    // The worker gets its own copy of the check function, since the dialog may be gone before the
    // check ends. The lambda is mutable so that it can move the password onwards instead of
    // copying it.
    watcher->setFuture(QtConcurrent::run(
            [check = m_check, password = std::move(password)]() mutable { return check(std::move(password)); }));
}

void PasswordDialog::checkEnded(bool passed)
{
    if (passed) {
        accept();
        return;
    }
    m_error->setText(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.wrong_password")));
    m_error->show();
    // The field must be enabled before it can take the focus again.
    m_password->setEnabled(true);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
    m_password->setFocus();
}

}  // namespace ledgio
