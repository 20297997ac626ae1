/*
 * Shows a shared list of parties as summary cards and rows, and adds, edits, deletes and opens
 * them. A subclass constructor makes its models and calls build(), which lays out the page and
 * fills it through refresh(). The table's signals carry shown rows, which positionAtRow() turns
 * into stored positions before anything is done with them. Changes end in changed(), which
 * refreshes the page and then calls the owner's save callback. Sheets, dialogs and pages answer
 * later, so their callbacks hold a guarded pointer to this screen and test it first.
 */
#include "merchant/screens/party_list_screen.h"

#include "l10n/app_localizations.h"
#include "kit/desktop_layout.h"
#include "merchant/party_list_model.h"
#include "merchant/party_record.h"
#include "core/app_state.h"
#include "kit/confirm_delete_dialog.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "merchant/screens/party_form_sheet.h"
#include "kit/record_table_view.h"
#include "core/number_text.h"

#include <cmath>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ledgio {

// Builds no widgets, because a virtual call made here would not reach the subclass, and cards()
// has no base version at all. Until build() has run the models are null, so refresh() must not be
// called before it.
PartyListScreen::PartyListScreen(AppState& state, RecordList& parties, std::function<void()> onSave,
                                 QString currency, const Setup& setup, QWidget* parent)
    : QWidget(parent), m_state(state), m_parties(parties), m_onSave(std::move(onSave)),
      m_currency(std::move(currency)), m_language(state.language()), m_setup(setup)
{
    setObjectName(QString::fromLatin1(m_setup.objectName));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
}

// Call it once: it installs the page's layout, and Qt refuses a second one on the same widget.
void PartyListScreen::build(PartyListModel* model, QAbstractItemModel* shown)
{
    m_model = model;
    m_shown = shown;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* title = new PageTitleBar(LedgioLocalizations::t(m_language, m_setup.titleKey), {}, QString(), this);
    m_add = title->addAddButton(LedgioLocalizations::t(m_language, m_setup.addKey),
                                QString::fromLatin1(m_setup.addButtonName));
    // The lambda drops the bool that clicked() carries. Passed on, false could convert to position
    // 0 and open the first party for editing.
    connect(m_add, &QPushButton::clicked, this, [this] { showAdd(); });
    column->addWidget(title);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(10);
    auto* cardsHolder = new QVBoxLayout();
    cardsHolder->setContentsMargins(0, 0, 0, 0);
    content->addLayout(cardsHolder);
    // The cards' layout takes its place before the controls are added, so the cards stay on top
    // although refresh() fills them later.
    m_cards.emplace(cardsHolder, this);
    const QList<QWidget*> controls = addControls(content);

    m_body = new QStackedWidget(this);
    // The column is looked up in the list model but used on the shown one, so a proxy has to leave
    // the columns where they are.
    m_view = new RecordTableView(m_shown, m_model->columnOf(PartyListModel::Cell::Actions), 56, true, m_language,
                                 m_body);
    m_view->setObjectName(QString::fromLatin1(m_setup.rowsName));
    m_view->setAccessibleName(LedgioLocalizations::t(m_language, m_setup.titleKey));
    // A proxy may sort or filter, so a shown row is not a place in the list. A -1 from
    // positionAtRow() is turned away by the range checks of the three methods.
    connect(m_view, &RecordTableView::editRequested, this, [this](int row) { showAdd(positionAtRow(row)); });
    connect(m_view, &RecordTableView::deleteRequested, this, [this](int row) { confirmDelete(positionAtRow(row)); });
    connect(m_view, &RecordTableView::openRequested, this, [this](int row) { openDetails(positionAtRow(row)); });
    m_body->addWidget(m_view);
    m_empty = new QLabel(m_body);
    m_empty->setObjectName(QStringLiteral("emptyHint"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey;"));
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    column->addLayout(content, 1);

    // The chain runs from the add button through the controls to the rows. Without controls it
    // goes straight from the button to the rows.
    QWidget* previous = m_add;
    for (QWidget* control : controls) {
        setTabOrder(previous, control);
        previous = control;
    }
    setTabOrder(previous, m_view);
    refresh();
}

QTableView* PartyListScreen::view() const
{
    return m_view;
}

QString PartyListScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

// The order matters: the model reloads first, the controls follow, and the shown rows are counted
// last, so that anything refreshControls() does to them is taken into account.
void PartyListScreen::refresh()
{
    m_model->reload();
    refreshControls();
    m_cards->show(cards());
    // Two cases look alike but need different words: no parties stored, or, say, five stored and
    // none of them shown.
    if (m_parties.empty()) {
        m_empty->setText(LedgioLocalizations::t(m_language, m_setup.noneKey));
        m_body->setCurrentWidget(m_empty);
    } else if (m_shown->rowCount() == 0) {
        m_empty->setText(LedgioLocalizations::t(m_language, QStringLiteral("no_results")));
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_view);
    }
}

// Used after an add, an edit, a delete or an entry made on a party's page. The screen is brought
// up to date before the owner is told, and an empty callback is allowed.
void PartyListScreen::changed()
{
    refresh();
    if (m_onSave)
        m_onSave();
}

// With three parties, positions 0 to 2 open the edit sheet and others do nothing. The texts are
// copied out beforehand, so the open sheet holds no reference into the list.
void PartyListScreen::showAdd(std::optional<int> position)
{
    if (position && (*position < 0 || *position >= static_cast<int>(m_parties.size())))
        return;
    const bool editing = position.has_value();
    const QString name = editing ? PartyRecord::nameOf(m_parties[*position]) : QString();
    const QString phone = editing ? PartyRecord::phoneOf(m_parties[*position]) : QString();
    QPointer<PartyListScreen> self(this);
    const QString title = editing ? LedgioLocalizations::t(m_language, QStringLiteral("edit"))
                                  : LedgioLocalizations::t(m_language, m_setup.addKey);
    const QString language = m_language;
    showAdaptiveSheet(this, [self, title, name, phone, position, language](QWidget* sheet) -> QWidget* {
        return new PartyFormSheet(language, title, name, phone,
                                  [self, position](const QString& newName, const QString& newPhone) {
                                      if (!self)
                                          return;
                                      if (position) {
                                          // Checked again because the list may have become shorter
                                          // while the sheet was open; the new texts are then
                                          // dropped.
                                          if (*position < static_cast<int>(self->m_parties.size()))
                                              PartyRecord::rename(self->m_parties[*position], newName, newPhone);
                                      } else {
                                          self->m_parties.push_back(self->m_setup.make(newName, newPhone));
                                      }
                                      self->changed();
                                  },
                                  sheet);
    });
}

// The removal is not done here: the dialog gets the list and the position, and the callback only
// refreshes and saves.
void PartyListScreen::confirmDelete(int position)
{
    if (position < 0 || position >= static_cast<int>(m_parties.size()))
        return;
    QPointer<PartyListScreen> self(this);
    ConfirmDeleteDialog::askToRemove(
            this, m_language, m_parties, position,
            [self] {
                if (self)
                    self->changed();
            },
            deleteDetail(m_parties[static_cast<std::size_t>(position)]));
}

QString PartyListScreen::debtDetail(const Record& party, const char* questionKey, double owedToShop) const
{
    QString detail = LedgioLocalizations::fill(LedgioLocalizations::t(m_language, QLatin1String(questionKey)),
                                               {{QStringLiteral("{name}"), isolatedText(PartyRecord::nameOf(party))}});
    const QString amount = shownMoney(std::abs(owedToShop), m_currency);
    // Compares the texts as shown, not the numbers, so a remainder too small to appear counts as
    // no debt. If 0.001 is shown the same as 0, the question gets no second line.
    if (amount != shownMoney(0, m_currency)) {
        // The sign was taken off the amount, so the sentence has to carry it: 40 and -40 show the
        // same figure under different keys.
        const char* key = owedToShop > 0 ? "party.delete_owes_you" : "party.delete_you_owe";
        detail += QLatin1Char('\n')
                  + LedgioLocalizations::fill(LedgioLocalizations::t(m_language, QLatin1String(key)),
                                              {{QStringLiteral("{amount}"), isolatedLtr(amount)}});
    }
    return detail;
}

void PartyListScreen::openDetails(int position)
{
    if (position < 0 || position >= static_cast<int>(m_parties.size()))
        return;
    QPointer<PartyListScreen> self(this);
    // The page works on the list's own element, so that record must stay in place while the page
    // is open. Each entry made there comes back through changed(), which keeps the rows behind it
    // current.
    QWidget* page = detailsPage(m_parties[static_cast<std::size_t>(position)], [self] {
        if (self)
            self->changed();
    });
    Navigator::of(this)->push(page);
}

}  // namespace ledgio
