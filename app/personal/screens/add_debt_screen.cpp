/*
 * Builds the debt form in two stages: the constructor puts up a title bar and a loading bar, and
 * the first show starts loadPersons(), which adds the fields once the service has answered. After
 * that the members hold the choices (type, person, dates, reminder, picture) and the input fields
 * hold the typed text. refresh() redraws what depends on either, so a changed choice must be
 * followed by a call to it. save() gathers both into one NewDebt and closes the page only when it
 * was stored. The coroutines can outlive the page, so each checks a QPointer after its wait before
 * touching a member.
 */
#include "personal/screens/add_debt_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/local_day.h"
#include "core/number_text.h"
#include "kit/block_meter.h"
#include "kit/emptied_layout.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/select_all_on_focus.h"
#include "kit/snack.h"
#include "kit/unsaved_input.h"
#include "personal/add_debt_rules.h"
#include "personal/debt_format.h"
#include "personal/debts_service.h"
#include "personal/screens/attachment.h"
#include "personal/screens/debt_dialogs.h"
#include "personal/screens/personal_widgets.h"

#include "kit/choice_button.h"
#include "kit/theme.h"

#include <QButtonGroup>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStringListModel>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

namespace ledgio {

namespace {

using personal_ui::plainLabel;
using personal_ui::heading;

// The colour matters only for a selected button; the unselected look takes its colours from the
// theme.
QString chipStyle(bool selected, const QColor& colour = LedgioTheme::colour(ColourRole::Primary))
{
    if (selected) {
        QColor ground = colour;
        ground.setAlpha(30);
        // HexArgb keeps the alpha in the ground's name: #ff0000 gives a ground of #1eff0000, a
        // faint tint, while the text and border stay #ff0000. The plain name() would drop the
        // alpha and hide the text in its own colour.
        return QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid %2; border-radius: 14px;"
                              " padding: 6px 12px; font-weight: bold; }")
            .arg(ground.name(QColor::HexArgb), colour.name());
    }
    return LedgioTheme::sheet(QStringLiteral("QPushButton { background: @card; color: @textSoft; border: 1px solid @borderStrong; border-radius: 14px;"
                          " padding: 6px 12px; }"));
}

// The @ names are no style sheet syntax of Qt, so this text has to go through
// LedgioTheme::setSheet() and not straight to setStyleSheet().
const QString kField = QStringLiteral("QLineEdit, QPlainTextEdit { border: 1px solid @borderStrong; border-radius: 8px;"
                                      " padding: 6px 8px; background: @card; }"
                                      " QLineEdit:focus, QPlainTextEdit:focus { border-color: @primary; }");

}  // namespace

// A given personId is only remembered here; its name is filled in after the persons have been
// loaded. The start date begins as the present moment, time of day included, whereas a day picked
// later is stored as its local midnight.
AddDebtScreen::AddDebtScreen(AppState& state, std::optional<std::string> personId, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_service(DebtsService::instance()),
      m_lang(state.language()),
      m_currency(state.currency()),
      m_personId(std::move(personId)),
      m_startDate(Clock::now()),
      m_dueDate(AddDebtRules::defaultDueDate(Clock::now()))
{
    setObjectName(QStringLiteral("addDebtScreen"));
    setLayoutDirection(m_lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The callbacks below are held by other objects, so they reach the page through this guarded
    // pointer, which turns null when the page is destroyed.
    QPointer<AddDebtScreen> self(this);
    // Back asks before typed input is thrown away, as Escape does.
    column->addWidget(new PageTitleBar(
        dtr(m_lang, QStringLiteral("add_debt")), [self] {
            if (self)
                detached(Navigator::dismissRoute(self));
        },
        dtr(m_lang, QStringLiteral("back")), this));
    UnsavedInput::watch(
        this,
        [self] {
            // The fields exist only once m_form does, so m_form is tested before they are read. A
            // name equal to m_shownName is the one the form opened with and does not count as
            // typed. The type, the dates and the reminder do not count either. m_saving stays true
            // after a successful save, so the filled form raises no question as the page closes.
            return self && !self->m_saving && self->m_form
                   && (self->m_name->text().trimmed() != self->m_shownName || !self->m_amount->text().trimmed().isEmpty()
                       || !self->m_note->toPlainText().trimmed().isEmpty() || self->m_attachment.has_value());
        },
        UnsavedInput::discardQuestion(m_lang));
    m_progress = personal_ui::loadingBar(this);
    column->addWidget(m_progress);
    // This stretch must stay the last item: buildForm() takes the last item out of the layout and
    // deletes it to make room for the form.
    column->addStretch(1);
}

void AddDebtScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page can be shown more than once, for instance after being hidden. Without the flag a
    // second load would build a second form, and buildForm() would delete the layout item of the
    // first one in place of the stretch.
    if (!m_loadStarted) {
        m_loadStarted = true;
        // The page's frame is drawn at once; the form is built after it.
        personal_ui::afterPendingPaint(this, [this] { detached(loadPersons()); });
    }
}

QCoro::Task<> AddDebtScreen::loadPersons()
{
    QPointer<AddDebtScreen> self(this);
    ServiceOutcome<std::vector<Person>> persons = co_await m_service.allPersons();
    if (!self)
        co_return;
    // Without the known persons the form still takes a typed name, and says
    // why it offers none.
    if (persons.ok())
        m_persons = std::move(*persons.value);
    else
        showAppSnack(this, SnackBar::coloured(debtLoadFailureText(m_lang, persons.detail), SnackBar::kFailure));
    m_loading = false;
    // The form is built whether or not the load succeeded, and after m_persons is filled, because
    // the name field's completer is set up from that list during the build.
    buildForm();
    if (m_personId) {
        for (const Person& person : m_persons) {
            // The test for an empty name stops a later match from overwriting the first. An id
            // that is not among the loaded persons leaves the name empty, and the first typed
            // letter then clears the id.
            if (person.id == *m_personId && m_name->text().isEmpty()) {
                m_name->setText(QString::fromStdString(person.name));
                // Recorded trimmed, because the unsaved-input test compares it with the trimmed
                // field; a stored name with a trailing space would otherwise look edited at once.
                m_shownName = m_name->text().trimmed();
            }
        }
    }
    // The date buttons and the start label are created without text and get it here for the first
    // time.
    refresh();
    BlockMeter::markWhenWindowPainted(this, QStringLiteral("add debt form with persons"));
    Q_EMIT personsLoaded();
}

void AddDebtScreen::buildForm()
{
    m_progress->hide();
    auto* outer = static_cast<QVBoxLayout*>(layout());
    // takeAt() hands the item over to the caller, so it has to be deleted by hand.
    delete outer->takeAt(outer->count() - 1);  // the stretch that stood for the form
    auto* scroll = new QScrollArea(this);
    scroll->setAccessibleName(dtr(m_lang, QStringLiteral("add_debt")));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll, 1);
    auto* body = new QWidget;
    auto* centre = new QHBoxLayout(body);
    centre->setContentsMargins(16, 16, 16, 16);
    m_form = new QWidget(body);
    m_form->setMaximumWidth(720);
    LedgioTheme::setSheet(m_form, kField);
    centre->addStretch(1);
    // The stretches 1, 100 and 1 give a narrow window almost wholly to the form. Once the form
    // reaches its 720 pixels, the two sides share what is left and keep it centred.
    centre->addWidget(m_form, 100);
    centre->addStretch(1);
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // 1. The type.
    auto* types = new QHBoxLayout;
    m_typeOwe = new QPushButton(dtr(m_lang, QStringLiteral("type_owe")), m_form);
    m_typeOwe->setObjectName(QStringLiteral("typeOwe"));
    m_typeLend = new QPushButton(dtr(m_lang, QStringLiteral("type_lend")), m_form);
    m_typeLend->setObjectName(QStringLiteral("typeLend"));
    for (QPushButton* toggle : {m_typeOwe, m_typeLend}) {
        // With the width hint ignored and equal stretch, both buttons get the same width however
        // long their translated texts are.
        toggle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        toggle->setMinimumHeight(44);
        toggle->setCursor(Qt::PointingHandCursor);
        types->addWidget(toggle, 1);
    }
    connect(m_typeOwe, &QPushButton::clicked, this, [this] { setType(QStringLiteral("owe")); });
    connect(m_typeLend, &QPushButton::clicked, this, [this] { setType(QStringLiteral("lend")); });
    column->addLayout(types);

    // 3. The name.
    column->addWidget(plainLabel(dtr(m_lang, QStringLiteral("person_name")), m_form));
    m_name = new QLineEdit(m_form);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setMaxLength(200);
    m_name->setAccessibleName(dtr(m_lang, QStringLiteral("person_name")));
    // textEdited comes from the user's typing and not from setText(), so a known person can be
    // filled in without losing the id. Any typing drops the id, even if the same name is typed
    // again, and the debt is then saved by name alone.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        m_personId.reset();
        refresh();
    });
    column->addWidget(m_name);
    offerPersons();

    // 4. The amount.
    const QString amountLabel = dtr(m_lang, QStringLiteral("amount")) + QStringLiteral(" (") + m_currency + QLatin1Char(')');
    column->addWidget(plainLabel(amountLabel, m_form));
    m_amount = new QLineEdit(m_form);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setMaxLength(24);
    m_amount->setAccessibleName(amountLabel);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    SelectAllOnFocus::install(m_amount);
    // Save stays off while the amount is refused, and the line under the
    // field says why as it is typed.
    connect(m_amount, &QLineEdit::textChanged, this, [this] {
        FieldProblem::show(m_amount, AddDebtRules::amountProblem(m_amount->text(), m_lang), false);
        refresh();
    });
    column->addLayout(FieldProblem::wrap(m_amount));

    // 5. The dates.
    auto* dates = new QHBoxLayout;
    dates->setSpacing(12);
    // Makes one label above one button and hands both back through the pointers. The object names
    // are built from the given one: "startDate" gives "startDateLabel" and "startDateButton". The
    // click handler copies due, since it runs long after this call has returned.
    const auto dateColumn = [this](QLabel** label, QPushButton** button, const QString& name, bool due) {
        auto* box = new QVBoxLayout;
        *label = plainLabel(QString(), m_form, name + QStringLiteral("Label"));
        box->addWidget(*label);
        *button = new QPushButton(m_form);
        (*button)->setObjectName(name + QStringLiteral("Button"));
        (*button)->setCursor(Qt::PointingHandCursor);
        LedgioTheme::setSheet((*button), QStringLiteral("QPushButton { background: palette(base); color: palette(text);"
                                                " border: 1px solid @borderStrong; border-radius: 8px; padding: 8px;"
                                                " text-align: center; }"
                                                " QPushButton:focus { border-color: @primary; }"));
        connect(*button, &QPushButton::clicked, this, [this, due] { detached(pickDate(due)); });
        box->addWidget(*button);
        return box;
    };
    // The due label's text is set once and needs no member; the start label is kept because
    // refresh() changes its wording with the type.
    QLabel* dueLabel = nullptr;
    dates->addLayout(dateColumn(&m_startLabel, &m_startButton, QStringLiteral("startDate"), false), 1);
    dates->addLayout(dateColumn(&dueLabel, &m_dueButton, QStringLiteral("dueDate"), true), 1);
    dueLabel->setText(dtr(m_lang, QStringLiteral("due_date")));
    column->addLayout(dates);

    // 6. The reminder window.
    column->addWidget(heading(dtr(m_lang, QStringLiteral("reminder")), m_form));
    auto* offsets = new QHBoxLayout;
    // One window chosen: a reader hears it checked, and presses another.
    QButtonGroup* offsetGroup = ChoiceButton::exclusiveGroup(m_form);
    // The first of each pair is the value that goes into m_offset and is saved; the second is the
    // key of its translated text.
    for (const auto& [offset, key] : {std::pair{"1d", "rem_1d"}, std::pair{"3d", "rem_3d"}, std::pair{"1w", "rem_1w"}}) {
        auto* chip = new ChoiceButton(dtr(m_lang, QString::fromLatin1(key)), m_form);
        chip->setObjectName(QStringLiteral("rem") + QString::fromLatin1(offset));
        // refresh() compares this property with m_offset to find the chosen button.
        chip->setProperty("offset", QString::fromLatin1(offset));
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        offsetGroup->addButton(chip);
        const QString value = QString::fromLatin1(offset);
        connect(chip, &QPushButton::clicked, this, [this, value] {
            m_offset = value;
            refresh();
        });
        offsets->addWidget(chip, 1);
        m_offsets.push_back(chip);
    }
    column->addLayout(offsets);

    // 7. The note.
    column->addWidget(plainLabel(dtr(m_lang, QStringLiteral("note_opt")), m_form));
    m_note = new QPlainTextEdit(m_form);
    m_note->setObjectName(QStringLiteral("noteField"));
    // Tab moves on to the next control instead of putting a tab character into the note.
    m_note->setTabChangesFocus(true);
    m_note->setAccessibleName(dtr(m_lang, QStringLiteral("note_opt")));
    // An empty note starts on the reading side, not on the side of its first letter.
    QTextOption noteOption = m_note->document()->defaultTextOption();
    noteOption.setTextDirection(layoutDirection());
    noteOption.setAlignment(Qt::AlignLeading);
    m_note->document()->setDefaultTextOption(noteOption);
    // Room for three lines, with 20 pixels over for the frame and padding: a line spacing of 17
    // gives a height of 71.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 20);
    column->addWidget(m_note);

    // 8. The picture.
    column->addWidget(heading(dtr(m_lang, QStringLiteral("attach_opt")), m_form));
    auto* hint = plainLabel(dtr(m_lang, QStringLiteral("attach_hint")), m_form);
    LedgioTheme::setSheet(hint, QStringLiteral("color: @mutedText;"));
    wrapWithin(hint);
    column->addWidget(hint);
    m_attachBox = new QVBoxLayout;
    column->addLayout(m_attachBox);

    // 9. The summary.
    m_summary = new QFrame(m_form);
    m_summary->setObjectName(QStringLiteral("summaryBox"));
    LedgioTheme::setSheet(m_summary, QStringLiteral("#summaryBox { background: @cardSubtle; border: 1px solid @border; border-radius: 12px; }"));
    // The layout belongs to the frame it is created on. refresh() fetches it back with layout()
    // and casts it to QVBoxLayout, so it must exist before the first refresh and keep that type.
    new QVBoxLayout(m_summary);
    column->addWidget(m_summary);

    // 10. Save.
    m_save = new QPushButton(dtr(m_lang, QStringLiteral("save_debt")), m_form);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setMinimumHeight(46);
    m_save->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(m_save, QStringLiteral("QPushButton { background: @primary; color: white; border: none; border-radius: 10px;"
                                         " font-weight: bold; font-size: 15px; }"
                                         " QPushButton:disabled { background: @borderStrong; }"));
    connect(m_save, &QPushButton::clicked, this, [this] { detached(save()); });
    // While Save is off, the line under it says what it waits for.
    column->addLayout(FieldProblem::wrap(m_save));
    column->addStretch(1);
    // The body was made without a parent; the scroll area takes ownership of it here. It is handed
    // over with its layout already in place, as QScrollArea needs for sizing and showing it.
    scroll->setWidget(body);
    // Called only now because it places the picture's controls in the tab order between m_note and
    // m_save, which must both exist.
    refreshAttachment();
    // Shown now, not at the next turn of the event loop, so that the name
    // takes the keyboard at once and Tab goes on through the form.
    scroll->show();
    m_name->setFocus();
}

void AddDebtScreen::offerPersons()
{
    // However many persons the book knows, they are one list the name
    // field offers from as it is typed, not a button each.
    if (m_persons.empty())
        return;
    QStringList names;
    names.reserve(static_cast<qsizetype>(m_persons.size()));
    for (const Person& person : m_persons)
        names << QString::fromStdString(person.name);
    m_completer = new QCompleter(m_name);
    m_completer->setObjectName(QStringLiteral("personCompleter"));
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setMaxVisibleItems(8);
    // The list of choices is set up before it holds the names: its rows
    // are one line each, so thousands are laid out without measuring every
    // name.
    auto* choices = new QListView;
    choices->setObjectName(QStringLiteral("personChoices"));
    choices->setUniformItemSizes(true);
    choices->setLayoutDirection(layoutDirection());
    choices->setAccessibleName(dtr(m_lang, QStringLiteral("person_name")));
    m_completer->setPopup(choices);
    // Row n of this model is m_persons[n], and the lookup on activation rests on that: m_persons
    // must not be reordered or shortened while the completer is in use.
    m_completer->setModel(new QStringListModel(names, m_completer));
    m_name->setCompleter(m_completer);
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& index) {
        // The row chosen among those shown, in the whole list of persons.
        const auto* shown = qobject_cast<const QAbstractProxyModel*>(index.model());
        // The completer shows a filtered list with its own row numbers. If only the persons at
        // rows 4 and 9 match, the second choice is row 1 there and maps back to 9. Going by row
        // instead of by text also keeps two persons of the same name apart.
        const int row = shown ? shown->mapToSource(index).row() : index.row();
        if (row >= 0 && row < static_cast<int>(m_persons.size()))
            pickPerson(m_persons[static_cast<std::size_t>(row)]);
    });
}

// refresh() shows any value other than "owe" as lending, while save() stores the string as it was
// given, so callers should pass "owe" or "lend" exactly.
void AddDebtScreen::setType(const QString& type)
{
    m_type = type;
    refresh();
}

// This may be called before the form exists: the date is stored, refresh() returns at once, and
// the refresh at the end of loading shows it. The same holds for the due date and the type.
void AddDebtScreen::setStartDate(const DateTime& when)
{
    m_startDate = when;
    refresh();
}

void AddDebtScreen::setDueDate(const DateTime& when)
{
    m_dueDate = when;
    refresh();
}

void AddDebtScreen::pickPerson(const Person& person)
{
    // m_shownName is left alone here, unlike for the person the page opened with, so a person
    // picked by hand counts as input that Back asks about.
    m_personId = person.id;
    m_name->setText(QString::fromStdString(person.name));
    refresh();
}

void AddDebtScreen::refresh()
{
    // Runs at every edit of the name or amount, so it reads those fields but must not write them:
    // setting the amount's text to something new would emit textChanged and come straight back
    // here.
    if (!m_form)
        return;
    const bool owe = m_type == QLatin1String("owe");
    m_typeOwe->setStyleSheet(chipStyle(owe, DebtPalette::owe()));
    m_typeLend->setStyleSheet(chipStyle(!owe, DebtPalette::lend()));
    m_startLabel->setText(dtr(m_lang, owe ? QStringLiteral("borrow_date") : QStringLiteral("lend_date")));
    m_startButton->setText(fmtDate(m_startDate));
    m_dueButton->setText(fmtDate(m_dueDate));
    for (ChoiceButton* chip : m_offsets) {
        chip->setStyleSheet(chipStyle(chip->property("offset").toString() == m_offset));
        // setChecked() does not emit clicked, so marking the chosen button does not run its
        // handler and refresh again.
        chip->setChecked(chip->property("offset").toString() == m_offset);
    }

    // The summary, drawn again.
    auto* lines = static_cast<QVBoxLayout*>(m_summary->layout());
    // The lines are made anew each time, since their number, texts and colours can change with
    // what has been entered.
    emptyLayout(lines);
    lines->addWidget(heading(dtr(m_lang, QStringLiteral("summary")), m_summary));
    const auto summary = AddDebtRules::summary(m_type, m_name->text(), m_amount->text(), m_dueDate,
                                               m_attachment.has_value(), m_lang, m_currency);
    for (const AddDebtRules::SummaryLine& line : summary) {
        auto* label = plainLabel(line.text, m_summary, QStringLiteral("summary_") + line.key);
        // Isolated text reads as neither direction, so its side is set outright.
        label->setAlignment((m_lang == QLatin1String("ar") ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;%2")
                                 .arg(line.colour.name(), line.bold ? QStringLiteral(" font-weight: bold;") : QString()));
        lines->addWidget(label);
    }
    // During a save the button is off with no reason shown under it. At other times it is on
    // exactly when saveProblem() returns nothing.
    const QString missing = m_saving ? QString() : AddDebtRules::saveProblem(m_name->text(), m_amount->text(), m_lang);
    m_save->setEnabled(!m_saving && missing.isEmpty());
    FieldProblem::show(m_save, missing, false);
    m_save->setToolTip(missing);
}

void AddDebtScreen::refreshAttachment()
{
    // The box holds one widget at a time, the thumb or the attach button, so the old one goes
    // before the other is added.
    emptyLayout(m_attachBox);
    QPointer<AddDebtScreen> self(this);
    if (m_attachment) {
        m_attachBox->addWidget(new AttachThumb(*m_attachment, m_lang, [self] {
            if (!self)
                return;
            // The copy stays in the documents folder; only the form forgets it.
            self->m_attachment.reset();
            self->refreshAttachment();
            self->refresh();
        }, m_form));
    } else {
        auto* button = new AttachButton(m_lang, [self] {
            if (self)
                detached(self->attach());
        }, m_form);
        m_attachBox->addWidget(button);
    }
    // The picture's controls come between the note and Save, as they are read.
    QWidget* before = m_note;
    if (QLayoutItem* item = m_attachBox->itemAt(0)) {
        QWidget* shown = item->widget();
        QList<QWidget*> controls{shown};
        // A widget that takes Tab itself goes into the chain as it is; one that does not is a
        // container, and its buttons are used in its place.
        if (!(shown->focusPolicy() & Qt::TabFocus)) {
            controls.clear();
            for (QPushButton* button : shown->findChildren<QPushButton*>())
                controls << button;
        }
        // Each control is linked after the one before it: with two buttons the order becomes note,
        // first button, second button, Save. Qt puts newly created widgets at the end of the focus
        // chain, so without this a rebuilt thumb or button would come after Save.
        for (QWidget* control : std::as_const(controls)) {
            setTabOrder(before, control);
            before = control;
        }
    }
    // Closes the chain; if no control was found, the note leads straight to Save.
    setTabOrder(before, m_save);
}

QCoro::Task<> AddDebtScreen::attach()
{
    QPointer<AddDebtScreen> self(this);
    if (m_attaching)
        co_return;
    // The button stays as it is while the picture is chosen (a second
    // press is refused above): built again, it would lose the keyboard,
    // which comes back to it when the choice is cancelled.
    m_attaching = true;
    const std::optional<QString> path = co_await pickDebtAttachment(this, m_lang);
    if (!self)
        co_return;
    // Cleared for a cancelled choice too, or the button would refuse every later press.
    m_attaching = false;
    // No path means nothing was chosen, and the attachment stays as it was.
    if (path) {
        m_attachment = *path;
        refreshAttachment();
    }
    // The summary is told whether there is a picture, so it has to be drawn again.
    refresh();
    Q_EMIT attachEnded();
}

QCoro::Task<> AddDebtScreen::pickDate(bool due)
{
    QPointer<AddDebtScreen> self(this);
    // The picker works in whole days, so it opens on the local day of the date being changed. due
    // is a parameter taken by value and still holds after the wait.
    const std::optional<QDate> picked = co_await pickDebtDay(this, m_lang, localDay(due ? m_dueDate : m_startDate));
    if (!self || !picked)
        co_return;
    // The chosen day becomes the moment it begins in local time; the time of day the old date
    // carried is dropped.
    const DateTime midnight = localMidnight(*picked);
    if (due)
        setDueDate(midnight);
    else
        setStartDate(midnight);
}

QCoro::Task<> AddDebtScreen::save()
{
    QPointer<AddDebtScreen> self(this);
    const QString name = m_name->text().trimmed();
    const std::optional<double> amount = AddDebtRules::readAmount(m_amount->text());
    // Save is normally off in these cases, but the checks stand here as well because *amount is
    // read further down and must hold a value. They come before any state changes, so an early
    // return leaves the form as it was.
    if (m_saving || name.isEmpty() || !amount)
        co_return;
    // Set before the wait, so that a second call made while the debt is being stored returns at
    // the check above.
    m_saving = true;
    m_save->setEnabled(false);
    setCursor(Qt::BusyCursor);
    const QString note = m_note->toPlainText().trimmed();
    // A note of nothing but spaces is passed on as absent, not as an empty text.
    std::optional<std::string> notePart;
    if (!note.isEmpty())
        notePart = note.toStdString();
    std::optional<std::string> attachment;
    if (m_attachment)
        attachment = m_attachment->toStdString();
    NewDebt debt;
    debt.name = name;
    // Empty when the name was typed and not picked; the name goes along in either case.
    debt.personId = m_personId;
    debt.type = m_type.toStdString();
    debt.amount = *amount;
    debt.borrowOrLendDate = m_startDate;
    debt.dueDate = m_dueDate;
    debt.reminderOffset = m_offset.toStdString();
    debt.note = notePart;
    debt.attachmentPath = attachment;
    // All values were copied into debt before this wait, and only the Save button is turned off,
    // so edits made in the meantime do not reach this save.
    const ServiceOutcome<Debt> added = co_await m_service.addDebtFor(std::move(debt));
    if (!self)
        co_return;
    if (!added.ok()) {
        // Must come before refresh(), which reads m_saving to decide whether Save is turned on
        // again. The input is left in place, so the user can try once more.
        m_saving = false;
        unsetCursor();
        refresh();
        showAppSnack(this, SnackBar::coloured(debtFailureText(m_lang, added.failure), SnackBar::kFailure));
        Q_EMIT saveEnded();
        co_return;
    }
    // The true is the result handed to whoever opened the page, telling it that a debt was added.
    // m_saving is deliberately not cleared on this path, so Save cannot be used again while the
    // page goes away.
    Navigator::closeRoute(self, QVariant(true));
}

}  // namespace ledgio
