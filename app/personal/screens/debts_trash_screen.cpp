/*
 * Lists the debts in the trash and lets the user restore one, delete one for good or empty it all.
 * Each action locks the page, awaits the service, notes the change and reloads, after which
 * rebuild() shows either the rows or the empty text. Both kinds of deletion go through
 * confirmThenWrite(), which asks first. The page remembers in m_changed whether anything was
 * written and tells its opener by a signal and by its closing result.
 */
#include "personal/screens/debts_trash_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/record_card_list.h"
#include "kit/snack.h"
#include "personal/debt_format.h"
#include "personal/debt_trash_rows_model.h"
#include "personal/debts_service.h"
#include "personal/screens/debt_dialogs.h"
#include "personal/screens/personal_widgets.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

using personal_ui::plainLabel;

}  // namespace

DebtsTrashScreen::DebtsTrashScreen(AppState& state, QWidget* parent)
    : DebtBookPage(state, QStringLiteral("debtsTrashScreen"), QStringLiteral("trash"), parent)
{
    m_emptyButton = personal_ui::titleButton(QStringLiteral("🧹"), dtr(m_lang, QStringLiteral("empty_trash")),
                                             QStringLiteral("emptyTrashButton"), m_title);
    m_emptyButton->hide();
    connect(m_emptyButton, &QToolButton::clicked, this, [this] { detached(emptyTrash()); });
    m_title->addTrailing(m_emptyButton);

    auto* centre = personal_ui::readingColumn(column(), 880, QStringLiteral("trashBody"), this);
    auto* inner = new QVBoxLayout(centre);
    inner->setContentsMargins(16, 16, 16, 16);
    m_rows = new DebtTrashRowsModel(this);
    // The actions stand in the order of the model's action values, because setActionTexts() uses
    // those values as positions. Their tooltips are empty until that method fills them.
    m_list = new RecordCardList({{QStringLiteral("↺"), DebtPalette::lend(), QString()},
                                 {QStringLiteral("✕"), DebtPalette::owe(), QString()}},
                                false, DebtTrashRowsModel::DeleteAction, centre);
    m_list->setObjectName(QStringLiteral("trashList"));
    m_list->setModel(m_rows);
    m_list->hide();
    connect(m_list, &RecordCardList::actionTriggered, this, [this](const QModelIndex& index, int action) {
        const std::string id = m_rows->debtIdAt(index.row());
        if (id.empty())
            return;
        // Any action other than restoring leads to deletion, so a third action would need a branch
        // of its own here.
        if (action == DebtTrashRowsModel::RestoreAction)
            detached(restore(id));
        else
            detached(deleteForever(id));
    });
    inner->addWidget(m_list, 1);
    m_empty = new QWidget(centre);
    auto* empty = new QVBoxLayout(m_empty);
    empty->addStretch(1);
    auto* icon = plainLabel(QStringLiteral("🗑"), m_empty);
    icon->setAlignment(Qt::AlignCenter);
    QFont huge = icon->font();
    huge.setPointSizeF(huge.pointSizeF() * 4);
    icon->setFont(huge);
    icon->setEnabled(false);
    empty->addWidget(icon);
    auto* text = plainLabel(dtr(m_lang, QStringLiteral("trash_empty")), m_empty, QStringLiteral("trashEmpty"));
    text->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(text, QStringLiteral("color: @muted; font-size: 16px;"));
    empty->addWidget(text);
    empty->addStretch(1);
    m_empty->hide();
    inner->addWidget(m_empty, 1);
    // Comes last because it looks up the "trashEmpty" label and the list's actions, which must
    // exist by then.
    setActionTexts();
}

// Serves both the constructor and takeLanguage(), so the texts of the list and the empty state are
// set in one place.
void DebtsTrashScreen::setActionTexts()
{
    QList<RecordCardDelegate::Action> actions = m_list->cardDelegate()->actions();
    actions[DebtTrashRowsModel::RestoreAction].tooltip = dtr(m_lang, QStringLiteral("restore"));
    actions[DebtTrashRowsModel::DeleteAction].tooltip = dtr(m_lang, QStringLiteral("delete_forever"));
    m_list->cardDelegate()->setActions(actions);
    m_list->setAccessibleName(dtr(m_lang, QStringLiteral("trash")));
    m_empty->findChild<QLabel*>(QStringLiteral("trashEmpty"))->setText(dtr(m_lang, QStringLiteral("trash_empty")));
}

// Closes with whether the book changed; the debts list reads this value to decide on a reload.
void DebtsTrashScreen::leave()
{
    Navigator::closeRoute(this, QVariant(m_changed));
}

void DebtsTrashScreen::takeLanguage()
{
    m_emptyButton->setToolTip(dtr(m_lang, QStringLiteral("empty_trash")));
    m_emptyButton->setAccessibleName(dtr(m_lang, QStringLiteral("empty_trash")));
    setActionTexts();
    rebuild();
}

// Before the first snapshot nothing is shown, neither rows nor the empty text. The button for
// emptying the trash appears only when there is a row to delete.
void DebtsTrashScreen::rebuild()
{
    if (!m_data)
        return;
    m_rows->show(*m_data, m_lang, m_currency);
    const bool empty = m_rows->rowCount() == 0;
    m_emptyButton->setVisible(!empty);
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
}

// Tells the opener about the first change only; later ones add nothing, as one is enough to make a
// reload necessary.
void DebtsTrashScreen::markChanged()
{
    if (m_changed)
        return;
    m_changed = true;
    Q_EMIT bookChanged();
}

// Disables the list and the empty button together, so no second write can be started from this
// page while one is running.
void DebtsTrashScreen::setWorking(bool working)
{
    m_list->setEnabled(!working);
    m_emptyButton->setEnabled(!working);
    setCursor(working ? Qt::BusyCursor : Qt::ArrowCursor);
}

QCoro::Task<> DebtsTrashScreen::restore(std::string id)
{
    QPointer<DebtsTrashScreen> self(this);
    setWorking(true);
    const ServiceOutcome<bool> back = co_await m_service.restoreDebt(id);
    if (!self)
        co_return;
    if (!back.ok()) {
        endFailedWrite(back.failure);
        co_return;
    }
    // False means that the call succeeded but restored nothing: the page still reloads, without a
    // message and without counting as changed.
    const bool restored = *back.value;
    // Marked before the reload, so the opener is told even if this page is closed while the book
    // is being read.
    if (restored)
        markChanged();
    co_await reload();
    if (!self)
        co_return;
    setWorking(false);
    if (restored)
        showAppSnack(this, SnackBar::coloured(dtr(m_lang, QStringLiteral("restored")), SnackBar::kSuccess));
    Q_EMIT changeEnded();
}

// The write is passed as a function and not as a started task, so nothing is deleted until the
// user has agreed.
QCoro::Task<> DebtsTrashScreen::deleteForever(std::string id)
{
    co_await confirmThenWrite(dtr(m_lang, QStringLiteral("delete_debt_q")), dtr(m_lang, QStringLiteral("delete_forever")),
                              [this, id]() { return m_service.removeDebt(id); });
}

QCoro::Task<> DebtsTrashScreen::emptyTrash()
{
    co_await confirmThenWrite(dtr(m_lang, QStringLiteral("empty_trash_confirm")),
                              dtr(m_lang, QStringLiteral("empty_trash")), [this]() { return m_service.emptyTrash(); });
}

// The shared path of both deletions. The texts and the function are taken by value and so live in
// the coroutine through each wait. The write uses the screen, so it is called only after the check
// that the screen still exists.
QCoro::Task<> DebtsTrashScreen::confirmThenWrite(QString question, QString confirmText,
                                                 std::function<QCoro::Task<ServiceOutcome<>>()> write)
{
    QPointer<DebtsTrashScreen> self(this);
    setWorking(true);
    const bool sure = co_await confirmDebtQuestion(this, m_lang, question, confirmText);
    if (!self)
        co_return;
    // Answering no skips the write and the reload but still reaches the end, where the page is
    // unlocked and changeEnded() is emitted.
    if (sure) {
        const ServiceOutcome<> written = co_await write();
        if (!self)
            co_return;
        if (!written.ok()) {
            endFailedWrite(written.failure);
            co_return;
        }
        markChanged();
        co_await reload();
        if (!self)
            co_return;
    }
    setWorking(false);
    Q_EMIT changeEnded();
}

}  // namespace ledgio
