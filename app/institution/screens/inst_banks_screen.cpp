/*
 * Shows the accounts stored under the banks key with their total, and opens a sheet to add or edit
 * one or a page for its movements. The table and its delegate both report clicks, and the row
 * number serves as the list position; a change is then made by the record's id and passed to
 * commit(). The page opened by openDetail() works on the same lists and reports its changes back
 * through a callback. refresh() takes the total and the rows from the model, so it can run only
 * after the constructor has made the model, the card and the table.
 */
#include "institution/screens/inst_banks_screen.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/bank_account_list_model.h"
#include "institution/bank_accounts.h"
#include "institution/inst_data_manager.h"
#include "institution/screens/bank_account_sheet.h"
#include "institution/screens/framed_row_delegate.h"
#include "institution/screens/inst_bank_detail_screen.h"
#include "institution/screens/inst_screen_kit.h"
#include "institution/screens/list_save.h"
#include "kit/desktop_layout.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/record_table_view.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// Every read and change in this file goes through this key, as does the base class, which receives
// it in the constructor.
QString word()
{
    return QString::fromLatin1(InstitutionDataManager::kBanks);
}

}  // namespace

InstBanksScreen::InstBanksScreen(RecordLists& lists, QString language, QString currency,
                                 std::function<void()> onChanged, QWidget* parent)
    : InstListScreen(lists, word(), std::move(language), std::move(currency), std::move(onChanged), parent)
{
    QVBoxLayout* content = buildFrame(QStringLiteral("instBanksScreen"), "banks", "add_account",
                                      QStringLiteral("addAccountButton"),
                                      [this] { showAdd(); });
    // The figure is left empty here; refresh() writes it through the label handed back in m_total.
    content->addWidget(inst::summaryCard(QStringLiteral("totalCash"), t("total_cash"), QString(),
                                         LedgioTheme::colour(ColourRole::Primary), QStringLiteral("🐖"), this, &m_total));

    m_model = new BankAccountListModel(m_lists.list(word()), m_language, m_currency, this);
    auto* rows = new RecordTableView(m_model, BankAccountListModel::ActionsColumn, 56, true, m_language, m_body);
    rows->setObjectName(QStringLiteral("accountRows"));
    rows->setAccessibleName(t("banks"));
    // Draws the frame by the role that marks a balance below zero. The table is its parent and so
    // deletes it, since setItemDelegate() does not take ownership.
    auto* delegate = new FramedRowDelegate(t("edit"), t("delete"), BankAccountListModel::BelowZeroRole, rows);
    rows->setItemDelegate(delegate);
    rows->horizontalHeader()->resizeSection(BankAccountListModel::ActionsColumn, 100);
    inst::tintHeader(rows);
    // This delegate takes the place of the view's own, so its signals are connected here. They
    // carry a model index and the view's signals below a plain row number; both lead to the same
    // methods.
    connect(delegate, &RecordRowDelegate::editRequested, this, [this](const QModelIndex& index) { showAdd(index.row()); });
    connect(delegate, &RecordRowDelegate::deleteRequested, this, [this](const QModelIndex& index) { remove(index.row()); });
    connect(rows, &RecordTableView::editRequested, this, [this](int row) { showAdd(row); });
    connect(rows, &RecordTableView::deleteRequested, this, [this](int row) { remove(row); });
    connect(rows, &RecordTableView::openRequested, this, [this](int row) { openDetail(row); });
    setRows(content, rows, "no_accounts");
    refresh();
}

// The text last written by refresh(), already formatted as money.
QString InstBanksScreen::totalText() const
{
    return m_total->text();
}

// The total and the row count come from the model, so it reloads before either is read.
void InstBanksScreen::refresh()
{
    m_model->reload();
    m_total->setText(shownMoney(m_model->totalCash(), m_currency));
    showRows(m_model->rowCount());
}

// Any negative position opens an empty sheet, a valid one opens that account. With two accounts, 0
// and 1 edit, 2 returns and -1 adds. The cast to int matters for -1, which would compare as a huge
// number against an unsigned size.
void InstBanksScreen::showAdd(int position)
{
    const RecordList& list = m_lists.list(word());
    if (position >= static_cast<int>(list.size()))
        return;
    const bool edit = position >= 0;
    // A copy for the sheet to start from; the id taken from it is what the save uses, so an edit
    // still finds its account if positions have shifted meanwhile.
    const std::optional<Record> start = edit ? std::optional<Record>(list[static_cast<std::size_t>(position)]) : std::nullopt;
    const std::string id = edit ? textOf(*start, "id") : std::string();
    const QString heading =
            LedgioLocalizations::t(m_language, edit ? QStringLiteral("edit") : QStringLiteral("add_account"));
    // Null once the screen is destroyed, which the save callback checks before using the lists.
    QPointer<InstBanksScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new BankAccountSheet(language, currency, heading, start ? &*start : nullptr,
                                    [self, edit, id](BankAccounts::Form form) {
                                        // Remains false if the screen has gone, if insert()
                                        // returns an empty result or if update() fails, and
                                        // commit() receives it either way.
                                        bool ok = false;
                                        if (self) {
                                            RecordLists& lists = self->m_lists;
                                            // make() is given the whole list beside the form, for
                                            // a new account as well as for an edit. The old record
                                            // is the second argument, and nullptr there means
                                            // there is none.
                                            const RecordList& all = lists.list(word());
                                            if (!edit)
                                                ok = !lists.insert(word(), BankAccounts::make(form, nullptr, all, Clock::now()))
                                                              .empty();
                                            else
                                                ok = lists.update(word(), id, [&](Record& account) {
                                                    // The old account is read by make() first and
                                                    // overwritten by its result afterwards.
                                                    account = BankAccounts::make(form, &account, all, Clock::now());
                                                });
                                        }
                                        return commit(self, ok);
                                    },
                                    sheet);
    });
}

void InstBanksScreen::remove(int position)
{
    const RecordList& list = m_lists.list(word());
    // A second click while the first delete is being stored would hit the
    // row that moved into its place.
    if (m_writing || position < 0 || position >= static_cast<int>(list.size()))
        return;
    // Copied before the removal, because the reference to the list must not be used for this
    // record once it is gone.
    const std::string id = textOf(list[static_cast<std::size_t>(position)], "id");
    // A removal count of zero tells commit() that nothing was changed. Nothing here waits for the
    // result, so the task is handed to detached().
    detached(commit(QPointer<InstBanksScreen>(this), m_lists.remove(word(), id) > 0));
}

// Returns the new page, or nullptr when the position is outside the list. Unlike in showAdd(), a
// negative position has no meaning here.
QWidget* InstBanksScreen::openDetail(int position)
{
    const RecordList& list = m_lists.list(word());
    if (position < 0 || position >= static_cast<int>(list.size()))
        return nullptr;
    // The page keeps a callback to this screen, so it holds a QPointer instead of a bare this.
    QPointer<InstBanksScreen> self(this);
    auto* page = new InstBankDetailScreen(m_lists, textOf(list[static_cast<std::size_t>(position)], "id"), m_language,
                                          m_currency, [self] {
                                              // A change made on the page is passed on as a change
                                              // of this list screen.
                                              if (self)
                                                  self->changed();
                                          });
    Navigator::of(this)->push(page);
    return page;
}

}  // namespace ledgio
