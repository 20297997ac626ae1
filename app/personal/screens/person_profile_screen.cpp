/*
 * Shows one person's debts and runs the actions on them. The constructor builds the fixed frame
 * once, and rebuild() refills the header, figures, banner and timeline from the snapshot in
 * m_data, looked up by m_personId. Actions either push another screen or write through m_service,
 * then reload so that the page shows the stored state. m_changed gathers whether the book was
 * altered and becomes the page's result on leaving, while m_busy keeps a second action from
 * starting during a write. Since the page can be destroyed during an await, the coroutines hold a
 * QPointer to it and test that before touching members again.
 */
#include "personal/screens/person_profile_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "kit/app_dialog.h"
#include "kit/emptied_layout.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/record_card_list.h"
#include "kit/snack.h"
#include "kit/unsaved_input.h"
#include "personal/debt_format.h"
#include "personal/debts_list_model.h"
#include "personal/debts_service.h"
#include "personal/person_profile_model.h"
#include "personal/person_timeline_model.h"
#include "personal/screens/add_debt_screen.h"
#include "personal/screens/attachment.h"
#include "personal/screens/debt_detail_screen.h"
#include "personal/screens/debt_dialogs.h"
#include "personal/screens/personal_widgets.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

using personal_ui::plainLabel;
using personal_ui::tint;

// The profile's title buttons show a pointing hand.
QToolButton* titleButton(const QString& glyph, const QString& tip, const QString& name, QWidget* parent)
{
    // The qualified name is needed: without it this function would call itself without end.
    QToolButton* button = personal_ui::titleButton(glyph, tip, name, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The body and the bottom bar start hidden, because nothing is known about the person yet;
// rebuild() shows them once he is found in the loaded data. The texts set here are set again by
// takeLanguage() when the language changes, so a new fixed text has to be added in both places.
PersonProfileScreen::PersonProfileScreen(AppState& state, std::string personId, QWidget* parent)
    : DebtBookPage(state, QStringLiteral("personProfileScreen"), QStringLiteral("person_profile"), parent),
      m_personId(std::move(personId))
{
    m_edit = titleButton(QStringLiteral("✏️"), dtr(m_lang, QStringLiteral("edit_person")), QStringLiteral("editPersonButton"),
                         m_title);
    m_remove = titleButton(QStringLiteral("🗑"), dtr(m_lang, QStringLiteral("delete_person")),
                           QStringLiteral("deletePersonButton"), m_title);
    // A click handler cannot wait for a coroutine, so the action is started detached and runs on
    // after the handler returns.
    connect(m_edit, &QToolButton::clicked, this, [this] { detached(editPerson()); });
    connect(m_remove, &QToolButton::clicked, this, [this] { detached(deletePerson()); });
    m_title->addTrailing(m_edit);
    m_title->addTrailing(m_remove);

    // The person's header, figures and banner over the timeline, in one
    // column no wider than a reading width.
    m_body = personal_ui::readingColumn(column(), 760, QStringLiteral("profileBody"), this);
    auto* inner = new QVBoxLayout(m_body);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(14);
    // Holds just the parts that rebuild() throws away and makes anew. Keeping them in a widget of
    // their own lets that layout be emptied without touching the timeline, which keeps its list
    // and model.
    m_top = new QWidget(m_body);
    auto* top = new QVBoxLayout(m_top);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(14);
    inner->addWidget(m_top);
    // The stretch gives the timeline the height left over by the parts above and below it. The
    // call also creates m_timeline, m_timelineList and m_noDebts, which rebuild() uses without
    // testing them.
    inner->addWidget(timelineFrame(), 1);
    m_attachNote = plainLabel(dtr(m_lang, QStringLiteral("attach_note")), m_body, QStringLiteral("attachNote"));
    m_attachNote->setAlignment(Qt::AlignCenter);
    wrapWithin(m_attachNote);
    LedgioTheme::setSheet(m_attachNote, QStringLiteral("color: @muted; font-size: 11px;"));
    inner->addWidget(m_attachNote);
    m_body->hide();

    // The fixed bar under the body.
    m_bottomBar = new QFrame(this);
    m_bottomBar->setObjectName(QStringLiteral("profileBottomBar"));
    LedgioTheme::setSheet(m_bottomBar, QStringLiteral("#profileBottomBar { background: palette(base); border-top: 1px solid @border; }"));
    auto* barRow = new QHBoxLayout(m_bottomBar);
    barRow->setContentsMargins(16, 10, 16, 10);
    auto* barHolder = new QWidget(m_bottomBar);
    // The same 760 as the body above, so the buttons line up with the column's edges on a wide
    // window.
    personal_ui::centreInRow(barRow, barHolder, 760);
    auto* bar = new QHBoxLayout(barHolder);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(12);
    m_payButton = new QPushButton(dtr(m_lang, QStringLiteral("record_payment_btn")), m_bottomBar);
    m_payButton->setObjectName(QStringLiteral("quickPaymentButton"));
    LedgioTheme::setSheet(m_payButton, QStringLiteral("QPushButton { background: @primary; color: white; border: none; border-radius: 10px;"
                                              " padding: 10px; font-weight: bold; }"
                                              " QPushButton:disabled { background: @borderStrong; }"));
    m_newDebtButton = new QPushButton(dtr(m_lang, QStringLiteral("new_debt_with")), m_bottomBar);
    m_newDebtButton->setObjectName(QStringLiteral("newDebtWithButton"));
    LedgioTheme::setSheet(m_newDebtButton, QStringLiteral("QPushButton { background: @card; color: @primary; border: 1.5px solid @primary;"
                                                  " border-radius: 10px; padding: 10px; font-weight: bold; }"
                                                  " QPushButton:disabled { color: @borderStrong; border-color: @borderStrong; }"));
    for (QPushButton* button : {m_payButton, m_newDebtButton}) {
        button->setCursor(Qt::PointingHandCursor);
        // With the width hint ignored and equal stretches, both buttons are equally wide whatever
        // their texts are in the current language. In a holder of 760 pixels with a gap of 12,
        // each gets (760 - 12) / 2 = 374.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setMinimumHeight(44);
        bar->addWidget(button, 1);
    }
    connect(m_payButton, &QPushButton::clicked, this, [this] { detached(quickPayment()); });
    connect(m_newDebtButton, &QPushButton::clicked, this, [this] { detached(addDebtWith()); });
    m_bottomBar->hide();
    column()->addWidget(m_bottomBar);
}

// The opener gets m_changed as the route's result, the same kind of answer that reloadAfter()
// expects from the screens this page pushes.
void PersonProfileScreen::leave()
{
    Navigator::closeRoute(this, QVariant(m_changed));
}

// Fixed widgets get their new texts in place. The header, figures and banner have their texts
// baked in when they are made, so they are replaced through rebuild(), which makes sense only once
// there is data.
void PersonProfileScreen::takeLanguage()
{
    for (const auto& [button, key] : {std::pair{m_edit, QStringLiteral("edit_person")},
                                      std::pair{m_remove, QStringLiteral("delete_person")}}) {
        button->setToolTip(dtr(m_lang, key));
        button->setAccessibleName(dtr(m_lang, key));
    }
    m_payButton->setText(dtr(m_lang, QStringLiteral("record_payment_btn")));
    m_newDebtButton->setText(dtr(m_lang, QStringLiteral("new_debt_with")));
    setActionTexts();
    if (m_data)
        rebuild();
}

// Empty in two cases that callers treat alike: nothing is loaded yet, or the loaded book has no
// person with this id.
std::optional<Person> PersonProfileScreen::person() const
{
    return m_data ? m_data->personById(m_personId) : std::nullopt;
}

// After a failed load only the progress line goes. The body is left as the last rebuild() had it:
// still filled if an earlier load succeeded, still hidden if none did.
void PersonProfileScreen::read(bool loaded)
{
    // Once the person is read, the page shows them in place of the loading line.
    if (loaded)
        rebuild();
    else
        m_progress->hide();
}

// Can run any number of times on the same snapshot. If the person is not found, the body and the
// bar are hidden and the progress line comes back, so no action button stays visible for someone
// who is not there.
void PersonProfileScreen::rebuild()
{
    const std::optional<Person> shown = person();
    m_progress->setVisible(!shown);
    m_bottomBar->setVisible(shown.has_value());
    m_body->setVisible(shown.has_value());
    auto* top = static_cast<QVBoxLayout*>(m_top->layout());
    // Emptied before the early return, so that widgets made from an older snapshot do not outlive
    // it.
    emptyLayout(top);
    if (!shown)
        return;
    const DebtsData& data = *m_data;
    top->addWidget(header(*shown, data));
    top->addWidget(statsRow(data));
    if (QWidget* banner = pressingBanner(data))
        top->addWidget(banner);
    // The model has to take the new data before its rows are counted, since the count decides
    // whether the list or the line about having no debts is visible.
    m_timeline->show(data, m_personId, m_lang, m_currency);
    const bool none = m_timeline->rowCount() == 0;
    m_timelineList->setVisible(!none);
    m_noDebts->setVisible(none);
}

// Called once, from the constructor, after m_body exists. The model belongs to the page and the
// list to the frame, and both stay for the page's whole life; only the rows change, through show()
// in rebuild().
QWidget* PersonProfileScreen::timelineFrame()
{
    auto* frame = new QFrame(m_body);
    frame->setObjectName(QStringLiteral("timeline"));
    LedgioTheme::setSheet(frame, LedgioTheme::cardSheet(QStringLiteral("timeline")));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    m_timeline = new PersonTimelineModel(this);
    // The two actions stand at the positions that PersonTimelineModel::ViewShotAction and
    // ViewReceiptAction index in setActionTexts(), so a change of order here has to be matched
    // there. Their tooltips start empty and are filled by the call at the end of this method.
    m_timelineList = new RecordCardList({{QStringLiteral("🖼"), DebtPalette::teal(), QString()},
                                         {QStringLiteral("🧾"), DebtPalette::teal(), QString()}},
                                        true, -1, frame);
    m_timelineList->setObjectName(QStringLiteral("timelineList"));
    m_timelineList->setModel(m_timeline);
    QPointer<PersonProfileScreen> self(this);
    connect(m_timelineList, &RecordCardList::openRequested, this, [this](const QModelIndex& index) {
        // The row may no longer have an event, hence the null test. setWorking() leaves the list
        // enabled, so m_busy has to be tested here. The debt's id is copied into the coroutine's
        // parameter, so the opened screen does not depend on the event staying in the model.
        const PersonProfileModel::Event* event = m_timeline->eventAt(index.row());
        if (event && !m_busy)
            detached(openDebt(event->debtId));
    });
    // Both actions lead to the same attachment, so the action's number is not used. Viewing writes
    // nothing and is therefore allowed while the page is working.
    connect(m_timelineList, &RecordCardList::actionTriggered, this, [this](const QModelIndex& index, int) {
        const PersonProfileModel::Event* event = m_timeline->eventAt(index.row());
        if (event && event->attachmentPath)
            openAttachmentViewer(this, QString::fromStdString(*event->attachmentPath), m_lang);
    });
    column->addWidget(m_timelineList, 1);
    m_noDebts = plainLabel(dtr(m_lang, QStringLiteral("no_debts")), frame, QStringLiteral("noDebts"));
    m_noDebts->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(m_noDebts, QStringLiteral("color: @muted; padding: 16px;"));
    m_noDebts->hide();
    column->addWidget(m_noDebts);
    column->addStretch(0);
    setActionTexts();
    return frame;
}

// Changes a copy of the delegate's actions and hands it back, so glyphs and colours stay as they
// were and only the tooltips follow the language.
void PersonProfileScreen::setActionTexts()
{
    QList<RecordCardDelegate::Action> actions = m_timelineList->cardDelegate()->actions();
    actions[PersonTimelineModel::ViewShotAction].tooltip = dtr(m_lang, QStringLiteral("view_shot"));
    actions[PersonTimelineModel::ViewReceiptAction].tooltip = dtr(m_lang, QStringLiteral("view_receipt"));
    m_timelineList->cardDelegate()->setActions(actions);
    m_timelineList->setAccessibleName(dtr(m_lang, QStringLiteral("person_profile")));
    m_timelineList->setOpenText(dtr(m_lang, QStringLiteral("debt_detail")));
    if (m_noDebts)
        m_noDebts->setText(dtr(m_lang, QStringLiteral("no_debts")));
    // Null on the first call: timelineFrame() calls this method before the constructor has made
    // the note.
    if (m_attachNote)
        m_attachNote->setText(dtr(m_lang, QStringLiteral("attach_note")));
}

// Made without a parent; the layout in rebuild() adopts it. Every text and colour is fixed at this
// moment, so a changed name, net or language shows only after the next rebuild().
QWidget* PersonProfileScreen::header(const Person& person, const DebtsData& data)
{
    auto* band = new QFrame;
    band->setObjectName(QStringLiteral("profileHeader"));
    LedgioTheme::setSheet(band, QStringLiteral("#profileHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                       " stop:0 @primary, stop:1 @primaryDark); border-radius: 16px; }"));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(14);
    auto* avatar = plainLabel(person.avatarLetter(), band, QStringLiteral("avatar"));
    // The fixed side of 60 goes with the sheet's radius of 30: half the side gives a circle.
    avatar->setFixedSize(60, 60);
    avatar->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(avatar, QStringLiteral("QLabel { background: @card; color: @primary; border-radius: 30px; font-weight: bold;"
                                         " font-size: 24px; }"));
    row->addWidget(avatar);
    const bool rtl = m_lang == QLatin1String("ar");
    // The name may be in a script of the other direction, so its side follows the page's language
    // and not the text. AlignAbsolute keeps Qt from swapping left and right again in a mirrored
    // layout.
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = plainLabel(isolatedText(QString::fromStdString(person.name)), band, QStringLiteral("personName"));
    // A long name then cannot force the header, and with it the page, to grow wider.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setAlignment(start);
    QFont large = name->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.5);
    name->setFont(large);
    name->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    texts->addWidget(name);
    // Without a last transaction the line is left out altogether, and the chip moves up under the
    // name.
    if (const std::optional<DateTime> last = PersonProfileModel::lastTransaction(data, m_personId)) {
        auto* line = plainLabel(dtr(m_lang, QStringLiteral("last_tx")) + QStringLiteral(": ") + fmtDate(*last), band,
                                QStringLiteral("lastTransaction"));
        LedgioTheme::setSheet(line, QStringLiteral("color: @primaryTint; background: transparent;"));
        texts->addWidget(line);
    }
    // The chip's colour and its words come from this one number, so they cannot disagree about who
    // owes whom. The colour is also kept as a property, where it can be read without parsing the
    // sheet.
    const double net = data.netWithPerson(m_personId);
    const QColor colour = PersonProfileModel::netColour(net);
    auto* chip = plainLabel(PersonProfileModel::netLine(net, m_lang, m_currency), band, QStringLiteral("netChip"));
    chip->setProperty("colour", colour.name());
    LedgioTheme::setSheet(chip, QStringLiteral("QLabel { background: @card; color: %1; border-radius: 12px; padding: 4px 12px;"
                                       " font-weight: bold; }")
                            .arg(colour.name()));
    auto* chipRow = new QHBoxLayout;
    chipRow->addWidget(chip);
    // Takes the spare width, so the chip stays as wide as its text.
    chipRow->addStretch();
    texts->addLayout(chipRow);
    row->addLayout(texts, 1);
    return band;
}

// Shows one side of the account at a time. With oweSide set the pair is remainingOwe and paidOwe,
// otherwise remainingLend and recovered. The cards are called firstStat and secondStat in both
// cases, so the "side" property is what tells which pair is on the page.
QWidget* PersonProfileScreen::statsRow(const DebtsData& data)
{
    const PersonProfileModel::Figures figures = PersonProfileModel::figures(data, m_personId);
    auto* stats = new QWidget;
    stats->setObjectName(QStringLiteral("statsRow"));
    stats->setProperty("side", figures.oweSide ? QStringLiteral("owe") : QStringLiteral("lend"));
    auto* row = new QHBoxLayout(stats);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The name serves three ends: it is the card's object name, it is passed to cardSheet() for
    // the card's style, and with a suffix it names the two labels. It therefore has to differ
    // between the cards.
    const auto statCard = [this, stats](const QString& name, const QString& key, double amount, const QColor& colour) {
        auto* frame = new QFrame(stats);
        frame->setObjectName(name);
        LedgioTheme::setSheet(frame, LedgioTheme::cardSheet(name));
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(14, 12, 14, 12);
        auto* caption = plainLabel(dtr(m_lang, key), frame, name + QStringLiteral("Caption"));
        LedgioTheme::setSheet(caption, QStringLiteral("color: @mutedText;"));
        column->addWidget(caption);
        auto* figure = plainLabel(isolatedLtr(fmtMoney(amount, m_currency)), frame, name + QStringLiteral("Amount"));
        QFont large = figure->font();
        large.setBold(true);
        large.setPointSizeF(large.pointSizeF() * 1.5);
        figure->setFont(large);
        figure->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        // Under its caption, at the start, though it begins with digits.
        alignAtStart(figure, m_lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        column->addWidget(figure);
        return frame;
    };
    if (figures.oweSide) {
        row->addWidget(statCard(QStringLiteral("firstStat"), QStringLiteral("stat_remaining_owe"), figures.remainingOwe,
                                DebtPalette::owe()),
                       1);
        row->addWidget(statCard(QStringLiteral("secondStat"), QStringLiteral("stat_paid"), figures.paidOwe,
                                DebtPalette::teal()),
                       1);
    } else {
        row->addWidget(statCard(QStringLiteral("firstStat"), QStringLiteral("stat_remaining_lend"), figures.remainingLend,
                                DebtPalette::lend()),
                       1);
        row->addWidget(statCard(QStringLiteral("secondStat"), QStringLiteral("stat_recovered"), figures.recovered,
                                DebtPalette::teal()),
                       1);
    }
    return stats;
}

// Returns null when no debt is pressing, and rebuild() then adds nothing. Otherwise the label has
// no parent until the caller's layout takes it. The text and the background tint share the debt's
// due colour.
QWidget* PersonProfileScreen::pressingBanner(const DebtsData& data)
{
    const std::optional<Debt> pressing = PersonProfileModel::pressingDebt(data, m_personId);
    if (!pressing)
        return nullptr;
    const QColor colour = DebtsListModel::dueColour(*pressing);
    auto* banner = plainLabel(PersonProfileModel::pressingText(*pressing, m_lang), nullptr, QStringLiteral("pressingBanner"));
    banner->setProperty("debtId", QString::fromStdString(pressing->id));
    wrapWithin(banner);
    banner->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; padding: 10px 14px;"
                                         " font-weight: bold; }")
                              .arg(colour.name(), tint(colour)));
    return banner;
}

// Disabling the buttons stops clicks on them, but the timeline stays enabled for scrolling and
// viewing. The handlers that must not start during a write therefore test m_busy as well. Each
// setWorking(true) needs a matching end on every path that keeps the page open.
void PersonProfileScreen::setWorking(bool working)
{
    m_busy = working;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_edit, m_remove, m_payButton, m_newDebtButton})
        widget->setEnabled(!working);
    if (working)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// Shared ending for the pushed screens. No result, or false, means they changed nothing, so the
// snapshot is still good and no reload is made.
QCoro::Task<> PersonProfileScreen::reloadAfter(Navigator::Result result)
{
    if (!result || !result->toBool())
        co_return;
    // Set before the reload, so the change is reported even if the page is left while loading. It
    // is never set back: a debt changed first and another only viewed afterwards still closes the
    // page with true.
    m_changed = true;
    co_await reload();
}

// The id is taken by value because the coroutine outlives the click that started it. The debt's
// screen does its own writing; this page learns only from the result whether to read the book
// again.
QCoro::Task<> PersonProfileScreen::openDebt(std::string debtId)
{
    QPointer<PersonProfileScreen> self(this);
    const Navigator::Result result =
        co_await Navigator::of(this)->push(new DebtDetailScreen(m_state, std::move(debtId)));
    if (self)
        co_await reloadAfter(result);
}

// Records nothing itself. It opens the debt that quickPaymentDebt() picks, where the payment is
// entered, and if there is none to pay on, it offers a new debt with the person instead.
QCoro::Task<> PersonProfileScreen::quickPayment()
{
    if (!m_data || m_busy)
        co_return;
    if (const std::optional<std::string> debtId = PersonProfileModel::quickPaymentDebt(*m_data, m_personId))
        co_await openDebt(*debtId);
    else
        co_await addDebtWith();
}

// Tests m_busy itself, because it is reached both from its own button and from quickPayment(). The
// new screen gets the person's id, so the debt starts out tied to him.
QCoro::Task<> PersonProfileScreen::addDebtWith()
{
    QPointer<PersonProfileScreen> self(this);
    if (m_busy)
        co_return;
    const Navigator::Result result = co_await Navigator::of(this)->push(new AddDebtScreen(m_state, m_personId));
    if (self)
        co_await reloadAfter(result);
}

// Asks for the new name in a dialog and writes it only after a confirming answer. The page starts
// working after the dialog has closed, unlike deletePerson(), which starts before its question.
QCoro::Task<> PersonProfileScreen::editPerson()
{
    QPointer<PersonProfileScreen> self(this);
    const std::optional<Person> current = person();
    if (!current || m_busy)
        co_return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("renameDialog"));
    content->setMinimumWidth(340);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* title = plainLabel(dtr(m_lang, QStringLiteral("edit_person")), content);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    title->setFont(bold);
    column->addWidget(title);
    column->addWidget(plainLabel(dtr(m_lang, QStringLiteral("person_name")), content));
    auto* field = new QLineEdit(QString::fromStdString(current->name), content);
    field->setObjectName(QStringLiteral("renameField"));
    field->setMaxLength(200);
    field->setAccessibleName(dtr(m_lang, QStringLiteral("person_name")));
    LedgioTheme::setSheet(field, QStringLiteral("QLineEdit { border: 1px solid @borderStrong; border-radius: 8px; padding: 6px 8px; }"
                                        " QLineEdit:focus { border-color: @primary; }"));
    column->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(dtr(m_lang, QStringLiteral("cancel")), content);
    cancel->setObjectName(QStringLiteral("renameCancel"));
    LedgioTheme::setSheet(cancel, QStringLiteral("QPushButton { background: @card; color: @textSoft; border: 1px solid @borderStrong;"
                                         " border-radius: 8px; padding: 8px 18px; }"));
    auto* save = new QPushButton(dtr(m_lang, QStringLiteral("save_name")), content);
    save->setObjectName(QStringLiteral("renameSave"));
    save->setDefault(true);
    LedgioTheme::setSheet(save, QStringLiteral("QPushButton { background: @primary; color: white; border: none; border-radius: 8px;"
                                       " padding: 8px 18px; font-weight: bold; }"));
    // The value a button closes the route with is what the co_await below receives. Return in the
    // field counts as saving.
    connect(cancel, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content, QVariant(false)); });
    connect(save, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content, QVariant(true)); });
    connect(field, &QLineEdit::returnPressed, content, [content] { Navigator::closeRoute(content, QVariant(true)); });
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    UnsavedInput::watchFields(content, UnsavedInput::discardQuestion(m_lang));
    field->setFocus();
    field->selectAll();
    // The field goes with the dialog: its text is read before it closes.
    auto typed = std::make_shared<QString>(field->text());
    // The string is shared between this coroutine and the handler, so it remains readable after
    // the dialog and its field are gone. It starts as the field's present text, so confirming
    // without typing passes on the name as shown.
    connect(field, &QLineEdit::textChanged, content, [typed](const QString& text) { *typed = text; });
    const Navigator::Result answer = co_await AppDialog::show(this, content);
    // The page is tested first, since it may have gone while the dialog was open. A dialog closed
    // without an answer counts as cancelled.
    if (!self || !answer || !answer->toBool())
        co_return;
    // Spaces around the name are dropped: two spaces, "Sam" and a space become "Sam". If nothing
    // but spaces was typed, the name is left alone and nothing is written.
    const QString name = typed->trimmed();
    if (name.isEmpty())
        co_return;
    setWorking(true);
    const ServiceOutcome<bool> renamed = co_await m_service.updatePerson(m_personId, name);
    if (!self)
        co_return;
    // A failed write skips both m_changed and the reload, because the book still holds the old
    // name.
    if (!renamed.ok()) {
        endFailedWrite(renamed.failure);
        co_return;
    }
    // A successful call can still report false, and then the opener is not told of a change.
    if (*renamed.value)
        m_changed = true;
    // The header shows the name from the snapshot, so the page has to read the book again. This is
    // another await, after which the page has to be tested once more.
    co_await reload();
    if (!self)
        co_return;
    setWorking(false);
    // Sent last, when the buttons are enabled again and the new name is on the page.
    Q_EMIT changeEnded();
}

// Whether the person may go is asked twice: first of the snapshot, to refuse at once without a
// question, and then of the service, because the book may change while the question is open.
QCoro::Task<> PersonProfileScreen::deletePerson()
{
    QPointer<PersonProfileScreen> self(this);
    if (!m_data || m_busy)
        co_return;
    // Uses the page directly, so it may be called only where the page is known to exist: before
    // the first await or after a test of self.
    const auto refuse = [this] {
        showAppSnack(this, SnackBar::coloured(dtr(m_lang, QStringLiteral("delete_person_warn")), SnackBar::kFailure));
        Q_EMIT changeEnded();
    };
    if (!PersonProfileModel::canRemove(*m_data, m_personId)) {
        refuse();
        co_return;
    }
    // Starts before the question, so no other action can begin while it is open. Each way out that
    // keeps the page has to end this state.
    setWorking(true);
    const bool sure = co_await confirmDelete(this, m_lang, dtr(m_lang, QStringLiteral("delete_person_q")));
    if (!self)
        co_return;
    // A refusal writes nothing, so the working state is lifted and the end is signalled without a
    // reload.
    if (!sure) {
        setWorking(false);
        Q_EMIT changeEnded();
        co_return;
    }
    const ServiceOutcome<bool> removal = co_await m_service.removePerson(m_personId);
    if (!self)
        co_return;
    if (!removal.ok()) {
        endFailedWrite(removal.failure);
        co_return;
    }
    if (!*removal.value) {
        // A debt with him arrived meanwhile: he stays.
        setWorking(false);
        // The warning comes first and the reload after it, which brings the debt that stopped the
        // removal onto the page. Nothing touches the page after that await, so it needs no further
        // test.
        refuse();
        co_await reload();
        co_return;
    }
    // Closes with true whatever m_changed says, because the removal itself is the change. The
    // buttons are not enabled again, as there is no person left to act on.
    Navigator::closeRoute(self, QVariant(true));
}

}  // namespace ledgio
