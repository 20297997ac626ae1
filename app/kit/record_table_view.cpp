#include "kit/record_table_view.h"

#include "l10n/app_localizations.h"
#include "kit/row_roles.h"
#include "kit/record_row_delegate.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMetaMethod>
#include <QShortcut>

namespace ledgio {

namespace {

// The context menu of a list's rows: over the row right-clicked, or over the
// current row for the menu key; where there is no row, no menu at all. It
// lists the view's row actions that are offered.
class RowMenuFilter : public QObject
{
public:
    explicit RowMenuFilter(QTableView* view)
        : QObject(view), m_view(view)
    {
        setObjectName(QStringLiteral("rowMenuFilter"));
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }

    static void give(QTableView* view)
    {
        if (!view->findChild<RowMenuFilter*>(QStringLiteral("rowMenuFilter"), Qt::FindDirectChildrenOnly))
            new RowMenuFilter(view);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu || (watched != m_view && watched != m_view->viewport()))
            return false;
        const Qt::ContextMenuPolicy policy = m_view->contextMenuPolicy();
        if (policy == Qt::NoContextMenu || policy == Qt::PreventContextMenu)
            return false;
        const auto* asked = static_cast<QContextMenuEvent*>(event);
        const bool byMouse = watched == m_view->viewport() && asked->reason() == QContextMenuEvent::Mouse;
        const QModelIndex row = byMouse ? m_view->indexAt(asked->pos()) : m_view->currentIndex();
        if (row.isValid())
            showMenu(row, byMouse ? asked->pos() : m_view->visualRect(row).center());
        return true;
    }

private:
    void showMenu(const QModelIndex& row, const QPoint& at)
    {
        // The row asked about first: an action that a row may not offer
        // (a sale already paid is not marked paid) follows the current row.
        m_view->setCurrentIndex(row);
        QList<QAction*> offered;
        for (QAction* action : m_view->actions()) {
            if (action->isVisible() && action->isEnabled())
                offered << action;
        }
        if (offered.isEmpty())
            return;
        auto* menu = new QMenu(m_view);
        menu->setObjectName(QStringLiteral("rowMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setLayoutDirection(m_view->layoutDirection());
        menu->addActions(offered);
        menu->popup(m_view->viewport()->mapToGlobal(at));
    }

    QTableView* m_view;
};

// The columns of a list sized to their text while it is shown.
class FitWhileShown : public QObject
{
public:
    explicit FitWhileShown(QTableView* view)
        : QObject(view),
          m_view(view)
    {
        setObjectName(QStringLiteral("fitWhileShown"));
        view->installEventFilter(this);
    }

    // The view's one, made the first time.
    static FitWhileShown* of(QTableView* view)
    {
        if (auto* fit = view->findChild<FitWhileShown*>(QStringLiteral("fitWhileShown"), Qt::FindDirectChildrenOnly))
            return fit;
        return new FitWhileShown(view);
    }

    void add(int column)
    {
        m_columns.push_back(column);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            apply();
        return false;
    }

private:
    void apply()
    {
        const auto mode = m_view->isVisible() ? QHeaderView::ResizeToContents : QHeaderView::Interactive;
        for (const int column : m_columns)
            m_view->horizontalHeader()->setSectionResizeMode(column, mode);
    }

    QTableView* m_view;
    std::vector<int> m_columns;
};

}  // namespace

RecordTableView::RecordTableView(QAbstractItemModel* model, int actionsColumn, int rowHeight, bool opensRows,
                                 const QString& language, QWidget* parent)
    : QTableView(parent), m_opensRows(opensRows)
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
    m_edit = addRowAction(this, LedgioLocalizations::t(language, QStringLiteral("edit")), QKeySequence(Qt::Key_F2), [this](int row) { Q_EMIT editRequested(row); });
    m_delete = addRowAction(this, LedgioLocalizations::t(language, QStringLiteral("delete")), QKeySequence::Delete, [this](int row) { Q_EMIT deleteRequested(row); });
    offerAnsweredActions();
    if (!opensRows) {
        // Return and Enter edit the current row when rows do not open.
        m_edit->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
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

void RecordTableView::chooseRow(int row)
{
    if (row < 0)
        return;
    if (m_opensRows)
        Q_EMIT openRequested(row);
    else if (m_edit->isVisible())
        Q_EMIT editRequested(row);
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
    // A column a screen sizes to its contents is measured over the rows in
    // sight, not over a thousand rows each time the list changes.
    view->horizontalHeader()->setResizeContentsPrecision(0);
    RowMenuFilter::give(view);
}

void RecordTableView::fitToRowsInSight(QTableView* view, int column)
{
    // Sized over the rows in sight alone.
    view->horizontalHeader()->setResizeContentsPrecision(0);
    FitWhileShown::of(view)->add(column);
}

QAction* RecordTableView::addRowAction(QTableView* view, const QString& text, const QKeySequence& shortcut,
                                       std::function<void(int row)> onRow)
{
    RowMenuFilter::give(view);
    auto* action = new QAction(text, view);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, view, [view, onRow = std::move(onRow)] {
        if (view->currentIndex().isValid())
            onRow(view->currentIndex().row());
    });
    view->addAction(action);
    return action;
}

void RecordTableView::connectNotify(const QMetaMethod& signal)
{
    QTableView::connectNotify(signal);
    offerAnsweredActions();
}

void RecordTableView::disconnectNotify(const QMetaMethod& signal)
{
    QTableView::disconnectNotify(signal);
    // Told with a lock of the signals held when the receiver is destroyed:
    // asking whether anybody still answers, or showing an action, would wait
    // on that lock for ever. It is asked once the lock is let go of.
    if (signal == QMetaMethod::fromSignal(&RecordTableView::editRequested)
        || signal == QMetaMethod::fromSignal(&RecordTableView::deleteRequested))
        QMetaObject::invokeMethod(this, &RecordTableView::offerAnsweredActions, Qt::QueuedConnection);
}

void RecordTableView::offerAnsweredActions()
{
    if (m_edit)
        m_edit->setVisible(isSignalConnected(QMetaMethod::fromSignal(&RecordTableView::editRequested)));
    if (m_delete)
        m_delete->setVisible(isSignalConnected(QMetaMethod::fromSignal(&RecordTableView::deleteRequested)));
}

}  // namespace ledgio
