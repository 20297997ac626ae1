#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

namespace ledgio {

// The ways to pass on a file or a text: open the file, show it in its folder,
// copy it, send it by e-mail or WhatsApp. Each choice closes the dialog.
class ShareChoicesDialog : public QDialog
{
    Q_OBJECT
public:
    static ShareChoicesDialog* forFile(const QString& path, const QString& subject, QWidget* parent = nullptr);
    static ShareChoicesDialog* forText(const QString& text, QWidget* parent = nullptr);

    // "mailto:" with the subject and body, every character that could end a
    // field percent-encoded.
    static QUrl mailUrl(const QString& subject, const QString& body);
    // WhatsApp's link that opens a message with the text.
    static QUrl whatsAppUrl(const QString& text);

private:
    explicit ShareChoicesDialog(QWidget* parent);

    void addChoice(const QString& label, bool enabled, std::function<void()> action);
    static void showInFolder(const QString& path);
};

}  // namespace ledgio
