/*
 * Holds what the contract screens share for changing the list, refilling rows and opening pages. A
 * change runs from changeContract(), which alters the held list at once, through saveContracts()
 * to runSave(), a coroutine that goes on after its caller has returned. The working widget is
 * disabled for that time and may be deleted meanwhile, so it is followed by a QPointer. Rows are
 * refilled by fillRows(), which relies on clear() to remove the earlier layout first.
 */
#include "institution/screens/contract_widgets.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "institution/inst_data_manager.h"
#include "core/record_lists.h"
#include "institution/screens/inst_screen_kit.h"
#include "institution/screens/list_save.h"
#include "kit/emptied_layout.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/placeholder_page.h"
#include "kit/route_frame.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgio::ContractWidgets {

namespace {

// Whether the keyboard is on a control that stays: not on none, nor on one
// of a route on its way out.
bool keyboardStays(const QWidget* focus)
{
    if (!focus || !focus->isVisible())
        return false;
    // The climb starts at the control itself and looks at each route around it, since a leaving
    // route may lie several parents up.
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        if (const auto* route = qobject_cast<const RouteFrame*>(w); route && route->leaving())
            return false;
    }
    return true;
}

// Language, callback and pointer are taken by value because the coroutine outlives the caller's
// frame. `lists` is a plain pointer and has to stay alive until the save has ended.
QCoro::Task<> runSave(RecordLists* lists, QPointer<QWidget> working, QString language, std::function<void()> after)
{
    if (working) {
        working->setEnabled(false);
        working->setCursor(Qt::BusyCursor);
    }
    co_await saveInstitutionList(working, *lists, contractsWord(), QStringLiteral("contracts"), language);
    // The widget may have been deleted during the wait. The callback is then skipped, as it may
    // refer to that screen.
    if (!working)
        co_return;
    // Comes before the search for a control below: children of a disabled widget count as
    // disabled, so none would be found.
    working->setEnabled(true);
    working->unsetCursor();
    // A sheet that closed while the screen was busy could not hand the
    // keyboard back to it: the screen's first control takes it.
    if (working->isVisible() && !keyboardStays(QApplication::focusWidget())) {
        // The focus chain is a ring through the whole window, so the loop ends when it is back at
        // `working`, and controls outside it are passed over.
        for (QWidget* w = working->nextInFocusChain(); w && w != working; w = w->nextInFocusChain()) {
            if (working->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    if (after)
        after();
}

}  // namespace

void clear(QWidget* holder)
{
    // Deleting a layout leaves its widgets alive, so they are let go one by one below. Only direct
    // children are listed, as deeper ones go with their parents.
    delete holder->layout();
    for (QWidget* child : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        letGo(child);
}

void fillRows(QWidget* holder, int spacing, std::size_t count, const QString& emptyText,
              const std::function<QWidget*(int)>& row)
{
    clear(holder);
    auto* rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    if (count == 0) {
        rows->addWidget(inst::emptyHint(emptyText, holder), 1);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        rows->addWidget(row(static_cast<int>(i)));
    // Keeps a few rows together at the top instead of spread over the height.
    rows->addStretch(1);
}

QString contractsWord()
{
    return QString::fromLatin1(InstitutionDataManager::kContracts);
}

QDialog* openDayPicker(QWidget* parent, const QString& language, const QDate& shown, const QDate& first,
                       const QDate& last, std::function<void(const QDate&)> onPicked)
{
    return inst::openCalendar(parent, LedgioLocalizations::t(language, QStringLiteral("date")), language, shown,
                              {first, last}, std::move(onPicked));
}

bool changeContract(RecordLists& lists, const std::string& id, const std::function<void(Record&)>& change,
                    QWidget* working, const QString& language, std::function<void()> after)
{
    // An empty id is turned down before the lists are asked. On false no save starts and `after`
    // does not run.
    if (id.empty() || !lists.update(contractsWord(), id, change))
        return false;
    saveContracts(lists, working, language, std::move(after));
    // True means that the list was changed and its save started, not that the save succeeded.
    return true;
}

void saveContracts(RecordLists& lists, QWidget* working, const QString& language, std::function<void()> after)
{
    // Returns without waiting for the end of the save; what depends on it belongs in `after`.
    detached(runSave(&lists, QPointer<QWidget>(working), language, std::move(after)));
}

QWidget* placeholderPage(const QString& screenName, const QString& titleKey, AppState& state)
{
    // Made without a parent, so the caller has to place it or delete it.
    auto* page = new QWidget();
    page->setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new PageTitleBar(LedgioLocalizations::t(state.language(), titleKey),
                                 [page] { Navigator::closeRoute(page); },
                                 LedgioLocalizations::t(state.language(), QStringLiteral("close")), page);
    column->addWidget(bar);
    column->addWidget(new PlaceholderPage(screenName, titleKey, state, page), 1);
    return page;
}

}  // namespace ledgio::ContractWidgets
