/*
 * Sets up a table whose mouse, keyboard and context menu input all end in the same three signals,
 * each with a row number. Button clicks come through the row delegate, while keys and menu entries
 * act on the current row and do nothing when there is none. Opening rows is wired only when the
 * caller asks for it.
 */
#include "widgets/record_table_view.h"

#include "l10n/app_localizations.h"
#include "models/row_roles.h"
#include "widgets/record_row_delegate.h"

#include <QAction>
#include <QHeaderView>
#include <QShortcut>

namespace ledgio {

RecordTableView::RecordTableView(QAbstractItemModel* model, int actionsColumn, int rowHeight, bool opensRows,
                                 const QString& language, QWidget* parent)
    : QTableView(parent)
{
    auto t = [&](const char* key) { return LedgioLocalizations::t(language, QString::fromLatin1(key)); };
    // The model comes first because the header has no sections before it, and the actions column
    // set up below must already exist.
    setModel(model);
    // A view does not own its delegate, so the parent given here is what deletes it.
    auto* delegate = new RecordRowDelegate(t("edit"), t("delete"), this);
    setItemDelegate(delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setShowGrid(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Must follow the call for all columns, which would otherwise set this one to stretch too. The
    // others share the width left beside its 96 pixels.
    horizontalHeader()->setSectionResizeMode(actionsColumn, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(actionsColumn, 96);
    horizontalHeader()->setSectionsClickable(false);
    connect(delegate, &RecordRowDelegate::editRequested, this,
            [this](const QModelIndex& index) { Q_EMIT editRequested(index.row()); });
    connect(delegate, &RecordRowDelegate::deleteRequested, this,
            [this](const QModelIndex& index) { Q_EMIT deleteRequested(index.row()); });
    if (opensRows) {
        connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
            // The buttons of the actions cell do their own work.
            if (index.data(RowRoles::Actions).toBool())
                return;
            Q_EMIT openRequested(index.row());
        });
    }

    // The row buttons from the keyboard and the context menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* editAction = new QAction(t("edit"), this);
    editAction->setShortcut(QKeySequence(Qt::Key_F2));
    // The key works only while the table itself has the focus, so F2 or Delete in another widget
    // of the window is left alone.
    editAction->setShortcutContext(Qt::WidgetShortcut);
    connect(editAction, &QAction::triggered, this, [this] {
        if (currentIndex().isValid())
            Q_EMIT editRequested(currentIndex().row());
    });
    auto* deleteAction = new QAction(t("delete"), this);
    deleteAction->setShortcut(QKeySequence::Delete);
    deleteAction->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteAction, &QAction::triggered, this, [this] {
        if (currentIndex().isValid())
            Q_EMIT deleteRequested(currentIndex().row());
    });
    if (opensRows) {
        // Return and the keypad's Enter are separate keys. They are shortcuts rather than actions,
        // so they add no entry to the context menu.
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            auto* open = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetShortcut);
            connect(open, &QShortcut::activated, this, [this] {
                if (currentIndex().isValid())
                    Q_EMIT openRequested(currentIndex().row());
            });
        }
    }
    // Adding the actions to the view both fills the context menu, in this order, and makes their
    // shortcuts work.
    addAction(editAction);
    addAction(deleteAction);
}

}  // namespace ledgio
