#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QPushButton>
#include <QString>

#include <functional>
#include <optional>

namespace ledgio {

// Asks where the picture comes from (the source sheet), lets the user pick
// it and keeps a copy "debt_attach_<ms>.<ext>" in the documents folder: the
// copy's path, or nothing when the user cancelled, chose the camera (a
// desktop has none) or the copy failed (said in red).
QCoro::Task<std::optional<QString>> pickDebtAttachment(QWidget* context, QString lang);

// Opens the picture over the page that holds `context`: fit to the page,
// zoom up to five times, pan, Close and Share.
void openAttachmentViewer(QWidget* context, const QString& path, const QString& lang);

// The form's "attach" panel, before a picture is chosen.
class AttachButton : public QPushButton
{
    Q_OBJECT

public:
    AttachButton(const QString& lang, std::function<void()> onClick, QWidget* parent = nullptr);
};

// The chosen picture in a form: its thumbnail, name, size and date, View
// and Remove.
class AttachThumb : public QFrame
{
    Q_OBJECT

public:
    AttachThumb(const QString& path, const QString& lang, std::function<void()> onRemove, QWidget* parent = nullptr);
};

// The tag that opens a stored picture.
class AttachChip : public QPushButton
{
    Q_OBJECT

public:
    AttachChip(const QString& path, const QString& lang, bool receipt, QWidget* parent = nullptr);
};

}  // namespace ledgio
