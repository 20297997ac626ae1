/*
 * Builds the form for one movement of money and turns what was typed into a cash record. A single
 * flag, fixed at construction, picks the title, the colour and the rules that CashTransaction
 * applies. While the amount is typed, NumberFields decides whether Save is offered; save() then
 * checks everything once more, since it is public and can be called without the button. A refusal
 * ends in the error line, while an accepted movement goes to the callback and closes the route
 * with true.
 */
#include "merchant/screens/cash_movement_sheet.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "merchant/cash_transaction.h"
#include "core/date_time.h"
#include "core/number_text.h"
#include "kit/navigator.h"
#include "kit/field_problem.h"
#include "kit/number_fields.h"
#include "kit/unsaved_input.h"
#include "kit/plain_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// The buddy ties the label to its input: Qt moves the focus there on the label's shortcut, and
// screen readers take the label as the field's name.
QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = plainLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// Either callback may be empty: save() then reckons with a balance of 0, or closes without handing
// the record to anyone.
CashMovementSheet::CashMovementSheet(const QString& language, bool isIn, const QString& currency,
                                     std::function<double()> balance, std::function<void(Record)> onSave,
                                     QWidget* parent)
    : QWidget(parent), m_language(language), m_isIn(isIn), m_balance(std::move(balance)), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("cashMovementSheet"));
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 20);
    column->setSpacing(8);

    m_title = new QLabel(isIn ? LedgioLocalizations::t(language, QStringLiteral("cash_in"))
                              : LedgioLocalizations::t(language, QStringLiteral("cash_out")),
                         this);
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_title->setFont(bold);
    // The colours of money in and out (the list's own), by their roles.
    const QString role = isIn ? QStringLiteral("@success") : QStringLiteral("@danger");
    LedgioTheme::setSheet(m_title, QStringLiteral("color: %1;").arg(role));
    column->addWidget(m_title);
    column->addSpacing(4);

    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setPlaceholderText(LedgioLocalizations::t(language, QStringLiteral("enter_amount")));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->installEventFilter(this);
    column->addWidget(fieldLabel(
            QStringLiteral("%1 (%2)").arg(LedgioLocalizations::t(language, QStringLiteral("amount")), currency),
            m_amount, this));
    // wrap() returns a layout around the field, hence addLayout() here. The reason field below is
    // added bare, because what save() refuses is shown in m_error instead.
    column->addLayout(FieldProblem::wrap(m_amount));

    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("reasonField"));
    m_reason->setPlaceholderText(LedgioLocalizations::t(language, QStringLiteral("enter_reason")));
    column->addWidget(fieldLabel(LedgioLocalizations::t(language, QStringLiteral("reason")), m_reason, this));
    column->addWidget(m_reason);

    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("notesField"));
    // By default Tab types a tab character in a QPlainTextEdit, which would trap keyboard users
    // here; with this it moves on to Cancel.
    m_notes->setTabChangesFocus(true);
    const QFontMetrics metrics(m_notes->font());
    // Room for two lines of text plus the frame and the document margin, each counted at top and
    // bottom. With a line spacing of 16, a frame of 1 and a margin of 4 that is 32 + 2 + 8 = 42
    // pixels.
    m_notes->setFixedHeight(metrics.lineSpacing() * 2 + 2 * m_notes->frameWidth() +
                            static_cast<int>(m_notes->document()->documentMargin() * 2));
    column->addWidget(fieldLabel(LedgioLocalizations::t(language, QStringLiteral("notes")), m_notes, this));
    column->addWidget(m_notes);

    m_error = plainLabel(QString(), this, QStringLiteral("errorLine"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    LedgioTheme::setSheet(m_error, QStringLiteral("color: @dangerText;"));
    // The hidden flag, not the text, is what errorText() reads to tell whether there is a refusal.
    m_error->hide();
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = new QPushButton(LedgioLocalizations::t(language, QStringLiteral("cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = new QPushButton(LedgioLocalizations::t(language, QStringLiteral("save")), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    LedgioTheme::setSheet(m_save, QStringLiteral("QPushButton { background: %1; color: white; padding: 6px 18px; "
                                                 "border-radius: 6px; }")
                                      .arg(role));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addSpacing(4);
    column->addLayout(buttons);

    // An amount that is blank or no usable number says why under its field
    // as it is typed, and Save waits, by its button and by Return alike.
    auto* numbers = new NumberFields(language, this);
    numbers->watch(m_amount, NumberField::NonNegative, NumberFields::Blank::Refused);
    // Save has to exist by now, so the number checks are set up after the buttons and not beside
    // the amount field.
    numbers->guard(m_save);
    // A disabled button ignores clicks by itself, but returnPressed comes straight from the line
    // edit, so the button's state has to be asked here.
    const auto saveIfOffered = [this] {
        if (m_save->isEnabled())
            save();
    };
    connect(m_cancel, &QPushButton::clicked, this, [this] { Navigator::closeRoute(this); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_amount, &QLineEdit::returnPressed, this, saveIfOffered);
    connect(m_reason, &QLineEdit::returnPressed, this, saveIfOffered);
    // Each call puts its second widget right after its first, so the pairs must run from the first
    // field to the last; in another order a later call could undo an earlier one.
    setTabOrder(m_amount, m_reason);
    setTabOrder(m_reason, m_notes);
    setTabOrder(m_notes, m_cancel);
    setTabOrder(m_cancel, m_save);
    m_amount->setFocus();
    // This takes the sheet and no list of fields, so it comes last, when every input has been
    // created.
    UnsavedInput::watchFields(this, UnsavedInput::discardQuestion(language));
}

// Selects the whole amount on a click, so that typing replaces it. The filter runs before the line
// edit handles the release itself, so the selection is queued with a zero timer and made
// afterwards, where the field's own handling can't clear it. With m_amount as the timer's context,
// nothing runs if the field is gone by then. The event is passed on and not swallowed.
bool CashMovementSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_amount && event->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, m_amount, [field = m_amount] { field->selectAll(); });
    return QWidget::eventFilter(watched, event);
}

// isHidden() tells whether the line was hidden explicitly, so the answer is right even while the
// sheet itself is not on screen; isVisible() would be false then.
QString CashMovementSheet::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

// Returns false with the sheet still open on a refusal, and true once the route has been asked to
// close.
bool CashMovementSheet::save()
{
    const double balance = m_balance ? m_balance() : 0.0;
    const QString amountText = m_amount->text();
    const QString reason = m_reason->text();
    // The refusal is a translation key, empty when all is well. If the amount itself can't be
    // read, the more exact number text takes its place. The key's own text is used when the amount
    // is blank, or when it reads well and something else was refused, such as the reason.
    if (const auto refusal = CashTransaction::refusalOf(m_isIn, amountText, reason, balance)) {
        // An amount typed that is no usable number says why.
        const NumberProblem problem = readTypedNumber(amountText).problem;
        m_error->setText(problem != NumberProblem::None && problem != NumberProblem::Blank
                             ? numberProblemText(problem, m_language)
                             : LedgioLocalizations::t(m_language, *refusal));
        m_error->show();
        return false;
    }
    // The amount is turned into a number only after the check above has let it through. The
    // movement is stamped with the time of saving, not the time the sheet was opened.
    Record movement = CashTransaction::make(m_isIn, CashTransaction::readAmount(amountText), reason,
                                            m_notes->toPlainText(), Clock::now());
    if (m_onSave)
        m_onSave(std::move(movement));
    // The true tells the opener that something was saved; Cancel closes without a value.
    Navigator::closeRoute(this, QVariant(true));
    return true;
}

}  // namespace ledgio
