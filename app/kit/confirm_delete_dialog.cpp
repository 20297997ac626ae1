/*
 * Asks for confirmation before something is deleted and runs a callback only when the delete
 * button was clicked. ask builds the box and opens it without waiting, so the caller carries on
 * while the answer is still open. askToRemove builds on it: it remembers a copy of the record and,
 * on confirmation, looks that record up again in the list as it is by then, erases it and reports
 * back.
 */
#include "kit/confirm_delete_dialog.h"

#include "core/record_lists.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace ledgio {

ConfirmDeleteDialog::ConfirmDeleteDialog(const QString& language, std::function<void()> onDelete, QWidget* parent,
                                         const QString& detail)
    : QMessageBox(parent)
{
    setObjectName(QStringLiteral("confirmDeleteDialog"));
    // The dialog frees itself on closing, so a pointer returned by ask or askToRemove must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    const QString title = LedgioLocalizations::t(language, QStringLiteral("confirm_delete"));
    setWindowTitle(title);
    setText(title);
    setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) {
        setInformativeText(detail);
        // User text (a name) stays plain, whatever it looks like.
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    m_cancel = addButton(LedgioLocalizations::t(language, QStringLiteral("cancel")), QMessageBox::RejectRole);
    m_delete = addButton(LedgioLocalizations::t(language, QStringLiteral("delete")), QMessageBox::DestructiveRole);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    // White on the theme's red: readable at a glance, and plainly the button that removes.
    LedgioTheme::setSheet(m_delete, QStringLiteral("QPushButton { background: @dangerText; color: white; font-weight: bold; }"));
    // Enter and Escape both lead to cancel, so a stray key press deletes nothing.
    setDefaultButton(m_cancel);
    setEscapeButton(m_cancel);
    // Both buttons arrive here, so the clicked one is compared with m_delete; an empty callback is
    // skipped.
    connect(this, &QMessageBox::buttonClicked, this, [this, onDelete = std::move(onDelete)](QAbstractButton* button) {
        if (button == m_delete && onDelete)
            onDelete();
    });
}

QString ConfirmDeleteDialog::detail() const
{
    return informativeText();
}

ConfirmDeleteDialog* ConfirmDeleteDialog::ask(QWidget* parent, const QString& language, std::function<void()> onDelete,
                                              const QString& detail)
{
    auto* dialog = new ConfirmDeleteDialog(language, std::move(onDelete), parent, detail);
    dialog->setLayoutDirection(parent ? parent->layoutDirection() : Qt::LeftToRight);
    dialog->open();
    return dialog;
}

ConfirmDeleteDialog* ConfirmDeleteDialog::askToRemove(QWidget* parent, const QString& language, RecordList& list,
                                                      int position, std::function<void()> onRemoved,
                                                      const QString& detail)
{
    // This also covers an empty list, where position 0 is already out of range. Callers must
    // expect the null result.
    if (position < 0 || position >= static_cast<int>(list.size()))
        return nullptr;
    // A copy, not a reference: the list may shift or reallocate while the question is open.
    const Record asked = list[static_cast<std::size_t>(position)];
    QPointer<QWidget> guard(parent);
    // The list is held by its address, so it must live at least as long as the parent. The guard
    // is tested before the list is touched, and with a null parent it is empty from the start, so
    // nothing would be removed.
    RecordList* records = &list;
    return ask(parent, language, [guard, records, position, asked, onRemoved = std::move(onRemoved)] {
        if (!guard)
            return;
        // The record asked about, found again by its id (or as it was).
        const std::optional<std::size_t> at = findAgain(*records, asked, static_cast<std::size_t>(position));
        if (!at)
            return;
        // Erased before the callback runs, so onRemoved sees the list without the record. When the
        // record was not found, neither step happens.
        records->erase(records->begin() + static_cast<std::ptrdiff_t>(*at));
        if (onRemoved)
            onRemoved();
    }, detail);
}

}  // namespace ledgio
