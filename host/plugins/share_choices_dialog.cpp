/*
 * Builds modal dialogs that offer ways to pass on a file or a text: opening it, copying it, or
 * handing it to mail or WhatsApp through a link. Two factory functions fill the same bare dialog
 * with labels and choice buttons, and the caller shows the result. Each choice runs its action and
 * then accepts the dialog, whereas the close button rejects it. The actions capture their data by
 * value, so they do not depend on the factory's arguments.
 */
#include "share_choices_dialog.h"

#include "plugin_texts.h"

#include "core/number_text.h"
#include "l10n/app_localizations.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace ledgio {

namespace {

// Keeps characters of the text from being read as part of the link: "a&b" becomes "a%26b". The
// encoded form is pure ASCII, so the Latin-1 conversion loses nothing.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

void openLink(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

}  // namespace

ShareChoicesDialog::ShareChoicesDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.share")));
    setModal(true);
    // The layout attaches itself to the dialog; the choices and labels added later reach it
    // through layout(), so it must exist first.
    new QVBoxLayout(this);
}

void ShareChoicesDialog::addChoice(const QString& label, bool enabled, std::function<void()> action)
{
    auto* button = new QPushButton(label, this);
    button->setEnabled(enabled);
    // Push buttons in a dialog are automatic defaults unless told otherwise; without this,
    // pressing Enter could set off a choice.
    button->setAutoDefault(false);
    // The action runs before the dialog closes, and whatever it leaves running must not rely on
    // the dialog.
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        action();
        accept();
    });
    layout()->addWidget(button);
}

ShareChoicesDialog* ShareChoicesDialog::forFile(const QString& path, const QString& subject, QWidget* parent)
{
    auto* dialog = new ShareChoicesDialog(parent);
    const QFileInfo file(path);
    // A missing file, or a path that is a folder, disables opening and showing. The choices that
    // need only the path or the name stay available.
    const bool exists = file.isFile();
    // A file name or a path reads left to right in its own order, whatever
    // the language around it: "invoice_فاتورة_خالد_1797426477232.pdf"
    // keeps its date after the name.
    auto* name = new QLabel(isolatedLtr(file.fileName()), dialog);
    name->setObjectName(QStringLiteral("sharedFileName"));
    name->setTextFormat(Qt::PlainText);
    dialog->layout()->addWidget(name);
    const QString nativeFolder = QDir::toNativeSeparators(file.absolutePath());
    auto* folder = new QLabel(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.saved_in"))
                                      .replace(QStringLiteral("{folder}"), isolatedLtr(nativeFolder)),
                              dialog);
    folder->setObjectName(QStringLiteral("sharedFileFolder"));
    folder->setTextFormat(Qt::PlainText);
    folder->setWordWrap(true);
    // The tooltip holds the folder without the isolation applied to the label.
    folder->setToolTip(nativeFolder);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dialog->layout()->addWidget(folder);

    const QString nativePath = QDir::toNativeSeparators(file.absoluteFilePath());
    dialog->addChoice(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.open_file")), exists,
                      [path] { openLink(QUrl::fromLocalFile(path)); });
    dialog->addChoice(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.show_in_folder")), exists,
                      [path] { showInFolder(path); });
    dialog->addChoice(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.copy_path")), true,
                      [nativePath] { QGuiApplication::clipboard()->setText(nativePath); });
    // A link cannot carry the file: the message names it, to be attached.
    dialog->addChoice(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.send_email")), true,
                      [subject, nativePath] { openLink(mailUrl(subject, nativePath)); });
    // The message carries the file name without its folder. With the subject "Invoice 12" and the
    // file "a.pdf" it has two lines, the subject and then the name; without a subject, just the
    // name.
    dialog->addChoice(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.whatsapp")), true,
                      [subject, file] {
                          openLink(whatsAppUrl(subject.isEmpty() ? file.fileName()
                                                             : subject + QLatin1Char('\n') + file.fileName()));
                      });
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    close->button(QDialogButtonBox::Close)
            ->setText(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.close")));
    // The close button has the reject role, so its click arrives as the rejected signal.
    connect(close, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    dialog->layout()->addWidget(close);
    return dialog;
}

ShareChoicesDialog* ShareChoicesDialog::forText(const QString& text, QWidget* parent)
{
    auto* dialog = new ShareChoicesDialog(parent);
    // The preview is cut to 280 characters, while the choices below capture the whole text.
    auto* preview = new QLabel(text.left(280), dialog);
    preview->setTextFormat(Qt::PlainText);
    preview->setWordWrap(true);
    dialog->layout()->addWidget(preview);

    dialog->addChoice(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.copy_text")), true,
                      [text] { QGuiApplication::clipboard()->setText(text); });
    dialog->addChoice(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.send_email")), true,
                      [text] { openLink(mailUrl(QString(), text)); });
    dialog->addChoice(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.whatsapp")), true,
                      [text] { openLink(whatsAppUrl(text)); });
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    close->button(QDialogButtonBox::Close)
            ->setText(LedgioLocalizations::t(PluginTexts::language(), QStringLiteral("plugin.close")));
    connect(close, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    dialog->layout()->addWidget(close);
    return dialog;
}

// Builds a mail link with no recipient, leaving out empty fields. The subject "A b" with the body
// "c" gives the query "subject=A%20b&body=c"; with both empty there is no query and no question
// mark.
QUrl ShareChoicesDialog::mailUrl(const QString& subject, const QString& body)
{
    QStringList fields;
    if (!subject.isEmpty())
        fields << QStringLiteral("subject=") + encoded(subject);
    if (!body.isEmpty())
        fields << QStringLiteral("body=") + encoded(body);
    QString link = QStringLiteral("mailto:");
    if (!fields.isEmpty())
        link += QLatin1Char('?') + fields.join(QLatin1Char('&'));
    // The fields are already encoded, so strict parsing takes the link as it stands instead of
    // trying to correct it.
    return QUrl(link, QUrl::StrictMode);
}

QUrl ShareChoicesDialog::whatsAppUrl(const QString& text)
{
    return QUrl(QStringLiteral("https://wa.me/?text=") + encoded(text), QUrl::StrictMode);
}

// Returns without waiting for the file manager. The folder's link is prepared first because both
// the case without a session bus and a failed call fall back to it.
void ShareChoicesDialog::showInFolder(const QString& path)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openLink(folder);
        return;
    }
    // The file manager selects the file when it offers the call; otherwise the
    // folder opens.
    QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The call takes a list of file URLs, here with a single entry.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    // The watcher belongs to the application, not to the dialog, which closes as soon as this
    // function returns. The call counts as failed after 5000 ms without a reply.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp, [watcher, folder] {
        // An absent file manager service, a refused call and a timeout all arrive here as errors,
        // and the folder opens without a selected file.
        if (watcher->isError())
            openLink(folder);
        // The watcher serves one call; deleting it later lets its signal finish first.
        watcher->deleteLater();
    });
}

}  // namespace ledgio
