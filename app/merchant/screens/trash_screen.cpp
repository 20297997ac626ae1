/*
 * Shows the two kinds of trashed record on two tabs, each a stack of a list and an empty state,
 * and lets the user restore or remove one record or empty everything. Drawn buttons, shortcuts and
 * the context menu all end in restore() or deleteForever(), which find the record through the
 * model's row. Each change follows the same order: change the list, refresh() the models and tab
 * texts, then save. The two removing paths are coroutines that wait for a confirmation, so they
 * check that the screen still exists before they go on.
 */
#include "merchant/screens/trash_screen.h"
#include "core/record_lists.h"
#include "core/detached.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "merchant/merchant_trash.h"
#include "merchant/trash_list_model.h"
#include "kit/glyph_icon.h"
#include "kit/snack.h"
#include "kit/app_dialog.h"
#include "kit/record_card_delegate.h"

#include <QMenu>
#include <QShortcut>

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// These follow the order of the two actions given to RecordCardDelegate in tab(): ↺ first, ✕
// second. Reorder one and the other must follow.
constexpr int kRestoreAction = 0;
constexpr int kDeleteAction = 1;

}  // namespace

// Both record lists are held by reference and changed in place, so they must outlive the screen.
TrashScreen::TrashScreen(RecordList& sales, RecordList& products, std::function<void()> save, QString language,
                         QString currency, QWidget* parent)
    : QWidget(parent), m_salesList(sales), m_productList(products), m_save(std::move(save)),
      m_language(std::move(language)), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("TrashScreen"));
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // The models come before the tabs, since tab() hooks each list view and its actions to one of
    // them.
    m_invoices = new TrashListModel(TrashListModel::Kind::Invoices, m_salesList, m_language, m_currency, this);
    m_products = new TrashListModel(TrashListModel::Kind::Products, m_productList, m_language, m_currency, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* title = plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("trash")), this,
                             QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setBold(true);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    m_emptyAll = new QToolButton(this);
    m_emptyAll->setObjectName(QStringLiteral("emptyTrash"));
    m_emptyAll->setIcon(GlyphIcon::make(QStringLiteral("🗑"), QColor::fromRgba(LedgioTheme::rgb(ColourRole::Danger))));
    m_emptyAll->setIconSize(QSize(24, 24));
    m_emptyAll->setAutoRaise(true);
    m_emptyAll->setToolTip(LedgioLocalizations::t(m_language, QStringLiteral("trash_empty_all")));
    m_emptyAll->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("trash_empty_all")));
    header->addWidget(m_emptyAll);
    layout->addLayout(header);
    connect(m_emptyAll, &QToolButton::clicked, this, [this] { emptyAll(); });

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setDocumentMode(true);
    // The texts stay empty here because refresh() writes them with their counts. Invoices must be
    // added first: refresh() takes tab 0 and m_bodies[0] for the invoices, 1 for the products.
    m_tabs->addTab(tab(m_invoices, "invoices"), QString());
    m_tabs->addTab(tab(m_products, "items"), QString());
    layout->addWidget(m_tabs, 1);

    // Has to come last, as it uses the models, the tabs, the bodies and the empty-all button.
    refresh();
}

// Builds the body of one tab as a stack: page 0 is the list, page 1 the empty state. The stack is
// also appended to m_bodies, where refresh() picks the page to show. `name` is the object name and
// also decides which accessible name the list gets.
QWidget* TrashScreen::tab(TrashListModel* model, const char* name)
{
    auto* body = new QStackedWidget;
    body->setObjectName(QString::fromLatin1(name));
    auto* list = new QListView(body);
    list->setObjectName(QStringLiteral("list"));
    list->setModel(model);
    auto* delegate = new RecordCardDelegate(
        {{QStringLiteral("↺"), QColor::fromRgba(LedgioTheme::rgb(ColourRole::Success)), LedgioLocalizations::t(m_language, QStringLiteral("trash_restore"))},
         {QStringLiteral("✕"), QColor::fromRgba(LedgioTheme::rgb(ColourRole::Danger)), LedgioLocalizations::t(m_language, QStringLiteral("trash_delete_forever"))}},
        list);
    list->setItemDelegate(delegate);
    list->setUniformItemSizes(true);
    // The row's buttons are drawn, so the keyboard reaches them through the
    // current row: Return restores it, Delete deletes it for good, and the
    // context menu (menu key or right click) offers both by name.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setAccessibleName(LedgioLocalizations::t(m_language, qstrcmp(name, "invoices") == 0 ? "trash_tab_invoices"
                                                                                              : "trash_tab_items"));
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setFrameShape(QFrame::NoFrame);
    // Without this the view hears of mouse moves only while a button is held down.
    list->setMouseTracking(true);
    body->addWidget(list);
    connect(delegate, &RecordCardDelegate::actionTriggered, this, [this, model](const QModelIndex& index, int action) {
        if (action == kRestoreAction)
            restore(model, index.row());
        else if (action == kDeleteAction)
            deleteForever(model, index.row());
    });
    // Shared by the shortcuts and the context menu. The current row is looked up when the action
    // fires, not when it is connected, so it follows the selection; with no current row nothing
    // happens.
    const auto onCurrent = [this, list, model](int action) {
        const QModelIndex current = list->currentIndex();
        if (!current.isValid())
            return;
        if (action == kRestoreAction)
            restore(model, current.row());
        else
            deleteForever(model, current.row());
    };
    // Return and the keypad's Enter are different keys in Qt, so each has its own shortcut.
    // Qt::WidgetShortcut limits them to the list that has the focus, which keeps the same keys on
    // the two tabs apart.
    auto* restoreKey = new QShortcut(QKeySequence(Qt::Key_Return), list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(restoreKey, &QShortcut::activated, this, [onCurrent] { onCurrent(kRestoreAction); });
    auto* restoreEnter = new QShortcut(QKeySequence(Qt::Key_Enter), list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(restoreEnter, &QShortcut::activated, this, [onCurrent] { onCurrent(kRestoreAction); });
    auto* deleteKey = new QShortcut(QKeySequence(QKeySequence::Delete), list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, [onCurrent] { onCurrent(kDeleteAction); });
    connect(list, &QWidget::customContextMenuRequested, this, [this, list, onCurrent](const QPoint& at) {
        // A right click on a row makes it current first, so the menu acts on the row under the
        // pointer. Off the rows, the menu is for the row that was current already, and without one
        // no menu opens.
        const QModelIndex index = list->indexAt(at);
        if (index.isValid())
            list->setCurrentIndex(index);
        if (!list->currentIndex().isValid())
            return;
        auto* menu = new QMenu(list);
        // popup() returns at once, so the menu cannot be deleted here; it deletes itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setLayoutDirection(list->layoutDirection());
        menu->addAction(LedgioLocalizations::t(m_language, QStringLiteral("trash_restore")), this,
                        [onCurrent] { onCurrent(kRestoreAction); });
        menu->addAction(LedgioLocalizations::t(m_language, QStringLiteral("trash_delete_forever")), this,
                        [onCurrent] { onCurrent(kDeleteAction); });
        // Opens at the pointer when that is on a row, otherwise at the middle of the current row.
        // Both points are in viewport coordinates, hence the mapping through the viewport.
        const QRect row = list->visualRect(list->currentIndex());
        menu->popup(list->viewport()->mapToGlobal(index.isValid() ? at : row.center()));
    });

    auto* empty = new QWidget(body);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    auto* icon = new QLabel(empty);
    icon->setPixmap(GlyphIcon::make(QStringLiteral("🗑"), LedgioTheme::colour(ColourRole::Muted), 72).pixmap(72, 72));
    icon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(icon);
    auto* text = plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("trash_empty")), empty,
                            QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(text, QStringLiteral("color: @mutedText;"));
    emptyLayout->addWidget(text);
    emptyLayout->addStretch();
    body->addWidget(empty);
    m_bodies.append(body);
    return body;
}

void TrashScreen::refresh()
{
    // Both models are read again first, since the counts, the pages and the button below depend on
    // their rows. With three trashed invoices the first tab's text ends in "(3)".
    m_invoices->reload();
    m_products->reload();
    m_tabs->setTabText(0, QStringLiteral("%1 (%2)")
                                  .arg(LedgioLocalizations::t(m_language, QStringLiteral("trash_tab_invoices")))
                                  .arg(m_invoices->rowCount()));
    m_tabs->setTabText(1, QStringLiteral("%1 (%2)")
                                  .arg(LedgioLocalizations::t(m_language, QStringLiteral("trash_tab_items")))
                                  .arg(m_products->rowCount()));
    m_bodies[0]->setCurrentIndex(m_invoices->rowCount() > 0 ? 0 : 1);
    m_bodies[1]->setCurrentIndex(m_products->rowCount() > 0 ? 0 : 1);
    // Hidden only when both tabs are empty; one record on either tab keeps it.
    m_emptyAll->setVisible(m_invoices->rowCount() + m_products->rowCount() > 0);
}

void TrashScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The lists belong to the frame and may have changed while this screen was hidden.
    refresh();
}

void TrashScreen::snack(const QString& text, QRgb color)
{
    // A removal can finish after the user has left this screen; the message is then dropped.
    if (!isVisible())
        return;
    showAppSnack(this, SnackBar::coloured(text, color));
}

void TrashScreen::restore(TrashListModel* model, int row)
{
    // positionOf() indexes its vector without a check, so a row out of range has to stop here.
    if (row < 0 || row >= model->rowCount())
        return;
    // A row counts only the trashed records: if they stand at positions 2 and 5 of the list, row 1
    // is position 5.
    MerchantTrash::restore(model->list()[model->positionOf(row)]);
    refresh();
    // Said once the restored record is in the store.
    auto writes = std::make_shared<ListSaveWatch>();
    // Stays behind the making of the watch, which is meant to cover the writes started here. The
    // callback may be empty, and calling an empty std::function throws.
    if (m_save)
        m_save();
    // Started without waiting, as restore() is no coroutine.
    if (isVisible())
        detached(showAppSnackWhenSaved(
                this, SnackBar::coloured(LedgioLocalizations::t(m_language, QStringLiteral("trash_restored")),
                                         LedgioTheme::rgb(ColourRole::Success)),
                writes));
}

QCoro::Task<> TrashScreen::deleteForever(TrashListModel* model, int row)
{
    if (row < 0 || row >= model->rowCount())
        co_return;
    // What was clicked, to find it again after the question: the lists may
    // have changed in the meantime.
    const Record chosen = model->list()[model->positionOf(row)];
    // The screen may be destroyed while the question is open, and its child models with it.
    // Nothing of either may be touched until `self` has been tested.
    QPointer<TrashScreen> self(this);
    const bool yes = co_await AppDialog::confirm(
            this, QString(), LedgioLocalizations::t(m_language, QStringLiteral("trash_delete_one_confirm")),
            LedgioLocalizations::t(m_language, QStringLiteral("cancel")),
            LedgioLocalizations::t(m_language, QStringLiteral("trash_delete_forever")));
    if (!self || !yes)
        co_return;
    RecordList& list = model->list();
    // Searched by value, because the old row and position may now belong to another record. One
    // that was changed or removed in the meantime is not found, and nothing is deleted.
    const auto found = std::find(list.begin(), list.end(), chosen);
    if (found == list.end())
        co_return;
    MerchantTrash::deleteForever(list, static_cast<std::size_t>(found - list.begin()));
    refresh();
    if (m_save)
        m_save();
    snack(LedgioLocalizations::t(m_language, QStringLiteral("trash_deleted_forever")), LedgioTheme::rgb(ColourRole::Danger));
}

QCoro::Task<> TrashScreen::emptyAll()
{
    QPointer<TrashScreen> self(this);
    const bool yes = co_await AppDialog::confirm(
            this, QString(), LedgioLocalizations::t(m_language, QStringLiteral("trash_empty_confirm")),
            LedgioLocalizations::t(m_language, QStringLiteral("cancel")),
            LedgioLocalizations::t(m_language, QStringLiteral("trash_delete_forever")));
    if (!self || !yes)
        co_return;
    // Needs no remembered row: it empties both lists, whichever tab is open, as they stand once
    // the user has agreed.
    MerchantTrash::emptyAll(m_salesList, m_productList);
    refresh();
    if (m_save)
        m_save();
    snack(LedgioLocalizations::t(m_language, QStringLiteral("trash_deleted_forever")), LedgioTheme::rgb(ColourRole::Danger));
}

}  // namespace ledgio
