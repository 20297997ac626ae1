#include "kit/record_table_view.h"

#include "l10n/app_localizations.h"
#include "kit/row_roles.h"
#include "kit/record_row_delegate.h"

#include <QAction>
#include <QHeaderView>
#include <QShortcut>

namespace ledgio {

RecordTableView::RecordTableView(QAbstractItemModel* model, int actionsColumn, int rowHeight, bool opensRows,
                                 const QString& language, QWidget* parent)
    : QTableView(parent)
{
    arrange(this, model, actionsColumn, 96, rowHeight);
    auto* delegate = new RecordRowDelegate(LedgioLocalizations::t(language, QStringLiteral("edit")),
                                           LedgioLocalizations::t(language, QStringLiteral("delete")), this);
    setItemDelegate(delegate);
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
    addRowAction(this, LedgioLocalizations::t(language, QStringLiteral("edit")), QKeySequence(Qt::Key_F2), [this](int row) { Q_EMIT editRequested(row); });
    addRowAction(this, LedgioLocalizations::t(language, QStringLiteral("delete")), QKeySequence::Delete, [this](int row) { Q_EMIT deleteRequested(row); });
    if (!opensRows) {
        // Return and Enter edit the current row when rows do not open.
        const QList<QAction*> rowActions = actions();
        rowActions.first()->setShortcuts(
            {QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    } else {
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            auto* open = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetShortcut);
            connect(open, &QShortcut::activated, this, [this] {
                if (currentIndex().isValid())
                    Q_EMIT openRequested(currentIndex().row());
            });
        }
    }
}

void RecordTableView::arrange(QTableView* view, QAbstractItemModel* model, int actionsColumn, int actionsWidth,
                              int rowHeight)
{
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list; the arrows move between its rows.
    view->setTabKeyNavigation(false);
    view->setAlternatingRowColors(true);
    view->setShowGrid(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->horizontalHeader()->setSectionResizeMode(actionsColumn, QHeaderView::Fixed);
    view->horizontalHeader()->resizeSection(actionsColumn, actionsWidth);
    view->horizontalHeader()->setSectionsClickable(false);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void RecordTableView::addRowAction(QTableView* view, const QString& text, const QKeySequence& shortcut,
                                   std::function<void(int row)> onRow)
{
    auto* action = new QAction(text, view);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, view, [view, onRow = std::move(onRow)] {
        if (view->currentIndex().isValid())
            onRow(view->currentIndex().row());
    });
    view->addAction(action);
}

}  // namespace ledgio
