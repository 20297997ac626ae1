/*
 * Keeps one party's balance and entries on screen and records new entries into that party's live
 * record. The constructor builds the widgets once and ends in refresh(), which reads the total,
 * the card's side and the rows from the record again. A click on either entry button goes to
 * addTransaction(), whose sheet hands an amount and a note to a callback; that writes to the
 * record, refreshes the page, calls the owner's callback and then shows the confirmation. The page
 * holds the record by reference, so the record must stay alive and in place as long as the page
 * does.
 */
#include "merchant/screens/party_detail_screen.h"
#include "core/record_lists.h"
#include "core/detached.h"
#include "kit/glyph_icon.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "kit/desktop_layout.h"
#include "merchant/party_entries_model.h"
#include "core/app_state.h"
#include "core/number_text.h"
#include "kit/snack.h"
#include "merchant/screens/amount_note_sheet.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/record_row_delegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ledgio {

namespace {

// The colour is written into the style sheet as text when the button is made, so a later change of
// the theme's colours does not reach it. QColor::name() gives #rrggbb, which drops any
// transparency.
QPushButton* coloredButton(const QString& text, const QColor& color, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; "
                                         "border-radius: 8px; padding: 6px 14px; }")
                              .arg(color.name()));
    return button;
}

}  // namespace

// The Setup is copied, so the caller's own may go away, but the strings it points to are not and
// must outlive the page. The language is read once, so the texts stay in the language the page was
// opened with.
PartyDetailScreen::PartyDetailScreen(AppState& state, Record& party, QString currency,
                                     std::function<void()> onChanged, const Setup& setup, QWidget* parent)
    : QWidget(parent), m_state(state), m_party(party), m_setup(setup), m_currency(std::move(currency)),
      m_language(state.language()), m_onChanged(std::move(onChanged))
{
    setObjectName(QString::fromLatin1(m_setup.objectName));
    // A plain child widget paints no background of its own, so whatever lies behind the page would
    // show through.
    setAutoFillBackground(true);
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_title = new PageTitleBar(
            isolatedText(PartyRecord::nameOf(m_party)), [this] { Navigator::closeRoute(this); },
            LedgioLocalizations::t(m_language, QStringLiteral("close")), this);
    column->addWidget(m_title);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(10);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("balanceCard"));
    auto* cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    auto* cardTitle = new QLabel(LedgioLocalizations::t(m_language, QStringLiteral("balance")), m_card);
    m_balance = new QLabel(m_card);
    m_balance->setObjectName(QStringLiteral("balanceValue"));
    QFont big = m_balance->font();
    big.setBold(true);
    // Relative to the inherited font: a base of 10 points gives 18.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_balance->setFont(big);
    m_caption = new QLabel(m_card);
    m_caption->setObjectName(QStringLiteral("balanceCaption"));
    for (QLabel* label : {cardTitle, m_balance, m_caption}) {
        label->setAlignment(Qt::AlignCenter);
        cardColumn->addWidget(label);
    }
    content->addWidget(m_card);

    auto* buttons = new QHBoxLayout();
    // Only the colour comes from the call; glyph, text and object name come from the Setup. The
    // glyph is read as UTF-8 because such signs lie outside Latin-1, which is enough for the
    // object names.
    auto button = [this](const Button& look, const QColor& color) {
        auto* made = coloredButton(LedgioLocalizations::t(m_language, look.textKey), color, this);
        // The sign is drawn beside the words: the bundled fonts have no arrows or ticks.
        made->setIcon(GlyphIcon::make(QString::fromUtf8(look.glyph), Qt::white));
        made->setObjectName(QString::fromLatin1(look.objectName));
        return made;
    };
    m_favour = button(m_setup.favour, LedgioTheme::colour(ColourRole::SuccessText));
    m_against = button(m_setup.against, LedgioTheme::colour(ColourRole::DangerText));
    // The flag is all that separates the two clicks. It travels unchanged through the sheet to the
    // Setup's addEntry.
    connect(m_favour, &QPushButton::clicked, this, [this] { addTransaction(true); });
    connect(m_against, &QPushButton::clicked, this, [this] { addTransaction(false); });
    buttons->addWidget(m_favour);
    buttons->addWidget(m_against);
    content->addLayout(buttons);

    if (m_setup.historyHeadingKey) {
        auto* heading = new QLabel(LedgioLocalizations::t(m_language, m_setup.historyHeadingKey), this);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        content->addWidget(heading);
    }

    // The model is given the same record that addTransaction() writes to, and it learns of a new
    // entry only when refresh() calls reload().
    m_model = new PartyEntriesModel(m_party, m_setup.kind, m_currency, this);
    m_body = new QStackedWidget(this);
    m_view = new QTableView(m_body);
    m_view->setObjectName(QStringLiteral("entryRows"));
    m_view->setModel(m_model);
    // A view does not take ownership of its delegate, so the delegate is parented to the view to
    // be deleted with it.
    m_view->setItemDelegate(new RecordRowDelegate(LedgioLocalizations::t(m_language, QStringLiteral("edit")),
                                                  LedgioLocalizations::t(m_language, QStringLiteral("delete")),
                                                  m_view));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setShowGrid(false);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(56);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_view->setAccessibleName(LedgioLocalizations::t(m_language, m_setup.entriesNameKey));
    m_body->addWidget(m_view);
    m_empty = new QLabel(LedgioLocalizations::t(m_language, QStringLiteral("no_debts")), m_body);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey;"));
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    column->addLayout(content, 1);

    // Each call links one pair, so it has to start with the widget the previous call ended on. The
    // title bar may have no back button, in which case the chain starts at the green one.
    if (m_title->backButton())
        setTabOrder(m_title->backButton(), m_favour);
    setTabOrder(m_favour, m_against);
    setTabOrder(m_against, m_view);
    // Comes last because it uses the title, the card, the labels, the model and both pages of the
    // stack.
    refresh();
}

// Asks the stack which page is up instead of counting entries, so the answer is what the last
// refresh() put on screen.
QString PartyDetailScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

// Nothing here listens to the record, so this has to run after each change to it. The name is set
// again too, in case it was changed since the page opened.
void PartyDetailScreen::refresh()
{
    m_title->setTitle(isolatedText(PartyRecord::nameOf(m_party)));
    const double total = m_setup.totalOf(m_party);
    // Kind and total together decide the side. The figure then loses its sign, so -25 is shown as
    // 25 and the caption and the card's colour tell which way it stands.
    const bool favour = PartyRecord::inShopsFavour(m_setup.kind, total);
    m_balance->setText(shownMoney(std::fabs(total), m_currency));
    m_caption->setText(
            LedgioLocalizations::t(m_language, favour ? m_setup.favourCaptionKey : m_setup.againstCaptionKey));
    LedgioTheme::setSheet(m_card, QStringLiteral("#balanceCard { background: %1; border-radius: 12px; } QLabel { color: white; }")
                                      .arg(favour ? QStringLiteral("@successText") : QStringLiteral("@dangerText")));
    // The reload must come first, as the row count picks the page. The cast gives both branches
    // one type, because a table pointer and a label pointer have no common one.
    m_model->reload();
    m_body->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget*>(m_view) : m_empty);
}

void PartyDetailScreen::addTransaction(bool inShopsFavour)
{
    // Turns null if the page is destroyed while the sheet is still open; the callback tests it
    // before it touches any member.
    QPointer<PartyDetailScreen> self(this);
    const QString title =
            LedgioLocalizations::t(m_language, inShopsFavour ? m_setup.favour.textKey : m_setup.against.textKey);
    const QColor color = inShopsFavour ? LedgioTheme::colour(ColourRole::SuccessText) : LedgioTheme::colour(ColourRole::DangerText);
    // Local copies, because naming a member inside the [=] lambdas would capture `this` and tie
    // them to a page that may be gone.
    const QString language = m_language;
    const QString currency = m_currency;
    // A null key becomes an empty string here, which the callback takes to mean no message.
    const QString added = m_setup.addedKey ? LedgioLocalizations::t(m_language, m_setup.addedKey) : QString();
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new AmountNoteSheet(language, title, color, currency,
                                   [self, inShopsFavour, added](double amount, const QString& note) {
                                       if (!self)
                                           return;
                                       // The side comes from the button pressed, not from the
                                       // amount: 40 entered after the red button is passed on as
                                       // false and 40.
                                       self->m_setup.addEntry(self->m_party, inShopsFavour, amount, note,
                                                              Clock::now());
                                       self->refresh();
                                       // Said once the entry is in the store.
                                       auto writes = std::make_shared<ListSaveWatch>();
                                       // The watch is created before this call so that it already
                                       // exists while the owner's callback runs.
                                       if (self->m_onChanged)
                                           self->m_onChanged();
                                       if (added.isEmpty())
                                           return;
                                       SnackBar bar;
                                       bar.message = added;
                                       bar.background = QColor::fromRgba(SnackBar::kSuccess);
                                       // This callback is no coroutine and cannot wait for the
                                       // save, so the message is started on its own.
                                       detached(showAppSnackWhenSaved(self.data(), bar, writes));
                                   },
                                   sheet);
    });
}

}  // namespace ledgio
