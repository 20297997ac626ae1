/*
 * Shows the records stored under the assets key as three summed cards and a table, and turns
 * clicks into changes of that list. The table hands over a row number, which is used as a position
 * in the list; showAdd() and remove() look up the record's id there and change the store by id.
 * The result of each change goes to commit(), which stores the list. refresh() reads the model
 * again and fills both the cards and the rows, so the constructor makes all of them before calling
 * it.
 */
#include "institution/screens/inst_assets_screen.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/asset_list_model.h"
#include "institution/asset_register.h"
#include "institution/inst_data_manager.h"
#include "institution/screens/asset_sheet.h"
#include "institution/screens/inst_screen_kit.h"
#include "institution/screens/list_save.h"
#include "kit/desktop_layout.h"
#include "kit/page_title_bar.h"
#include "kit/record_row_delegate.h"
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

// The one key for reading and changing the list; the title bar, cards and rows all depend on the
// same list being meant everywhere.
QString word()
{
    return QString::fromLatin1(InstitutionDataManager::kAssets);
}

}  // namespace

InstAssetsScreen::InstAssetsScreen(RecordLists& lists, QString language, QString currency,
                                   std::function<void()> onChanged, QWidget* parent)
    : InstListScreen(lists, word(), std::move(language), std::move(currency), std::move(onChanged), parent)
{
    QVBoxLayout* content = buildFrame(QStringLiteral("instAssetsScreen"), "assets", "add_asset",
                                      QStringLiteral("addAssetButton"),
                                      [this] { showAdd(); });
    auto* cards = new QHBoxLayout();
    cards->setSpacing(12);
    // The card starts with an empty figure and hands its label back through the last argument.
    // Slot 0 is the current value, 1 the accumulated depreciation and 2 the cost; refresh() and
    // cardValue() rely on this order.
    cards->addWidget(inst::summaryCard(QStringLiteral("currentValue"), t("total_assets_value"), QString(),
                                       AssetListModel::brown(), QStringLiteral("💼"), this, &m_cards[0]), 1);
    cards->addWidget(inst::summaryCard(QStringLiteral("accumulated"), t("accumulated_depreciation"), QString(),
                                       LedgioTheme::colour(ColourRole::WarningText), QStringLiteral("📉"), this, &m_cards[1]), 1);
    cards->addWidget(inst::summaryCard(QStringLiteral("cost"), t("asset_cost"), QString(), LedgioTheme::colour(ColourRole::Slate),
                                       QStringLiteral("💵"), this, &m_cards[2]), 1);
    content->addLayout(cards);

    m_model = new AssetListModel(m_lists.list(word()), m_language, m_currency, this);
    auto* rows = new RecordTableView(m_model, AssetListModel::ActionsColumn, 56, false, m_language, m_body);
    rows->setObjectName(QStringLiteral("assetRows"));
    rows->setAccessibleName(t("assets"));
    rows->horizontalHeader()->resizeSection(AssetListModel::ActionsColumn, 100);
    inst::tintHeader(rows);
    // The row is passed on as a list position, which holds only while the model shows the assets
    // in list order, without sorting or filtering.
    connect(rows, &RecordTableView::editRequested, this, [this](int row) { showAdd(row); });
    connect(rows, &RecordTableView::deleteRequested, this, [this](int row) { remove(row); });
    setRows(content, rows, "no_assets");
    refresh();
}

// Reads the text back from the card's label, so it is the figure as last shown by refresh(). A
// number outside 0 to 2 gives an empty string.
QString InstAssetsScreen::cardValue(int card) const
{
    return card >= 0 && card < 3 ? m_cards[card]->text() : QString();
}

// The model is reloaded first, because the totals and the row count below are both read from it.
void InstAssetsScreen::refresh()
{
    m_model->reload();
    const AssetValues& totals = m_model->totals();
    m_cards[0]->setText(shownMoney(totals.current, m_currency));
    m_cards[1]->setText(shownMoney(totals.accumulated, m_currency));
    m_cards[2]->setText(shownMoney(totals.cost, m_currency));
    showRows(m_model->rowCount());
}

// A negative position means a new asset. With three assets, -1 adds, 2 edits the last one and 3
// returns without a sheet. The size is cast to int to keep the comparison signed: against an
// unsigned size, -1 would become a huge number and adding would stop here.
void InstAssetsScreen::showAdd(int position)
{
    const RecordList& list = m_lists.list(word());
    if (position >= static_cast<int>(list.size()))
        return;
    const bool edit = position >= 0;
    // The record is copied, so the sheet's builder does not lean on the list reference after this
    // method ends.
    const std::optional<Record> start = edit ? std::optional<Record>(list[static_cast<std::size_t>(position)]) : std::nullopt;
    const std::string id = edit ? textOf(*start, "id") : std::string();
    const QString heading = LedgioLocalizations::t(m_language, edit ? QStringLiteral("edit") : QStringLiteral("add_asset"));
    // The sheet's callback can run after this screen is destroyed; the QPointer is null by then,
    // and the callback tests it before touching the lists.
    QPointer<InstAssetsScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new AssetSheet(language, currency, heading, start ? &*start : nullptr,
                              [self, edit, id](AssetRegister::Form form) {
                                  // Stays false when the screen is gone, when insert() returns an
                                  // empty result or when update() fails; commit() is told in each
                                  // case.
                                  bool ok = false;
                                  if (self && !edit)
                                      ok = !self->m_lists.insert(word(), AssetRegister::make(form)).empty();
                                  else if (self)
                                      ok = self->m_lists.update(word(), id, [&form](Record& asset) {
                                          // make() reads the old record through the pointer before
                                          // the assignment replaces it as a whole.
                                          asset = AssetRegister::make(form, &asset);
                                      });
                                  return commit(self, ok);
                              },
                              sheet);
    });
}

void InstAssetsScreen::remove(int position)
{
    const RecordList& list = m_lists.list(word());
    // A second click while the first delete is being stored would hit the
    // row that moved into its place.
    if (m_writing || position < 0 || position >= static_cast<int>(list.size()))
        return;
    // The id is copied out before remove() changes the list that the reference above looks into.
    const std::string id = textOf(list[static_cast<std::size_t>(position)], "id");
    detached(commit(QPointer<InstAssetsScreen>(this), m_lists.remove(word(), id) > 0));
}

}  // namespace ledgio
