/*
 * Builds the widgets the institution screens share and keeps a screen's page in step with the
 * application state. followState() calls the screen's build function once, then again on a state
 * change that alters language or currency. A build function can start with renewPage(), which
 * replaces the page and records the language and currency followState() compares next time. Date
 * fields go through openCalendar(), while cards and buttons are returned to the caller, who places
 * them.
 */
#include "institution/screens/inst_screen_kit.h"

#include "core/app_state.h"
#include "core/date_time.h"
#include "core/local_day.h"
#include "core/number_text.h"
#include "institution/inst_fields.h"
#include "kit/day_picker.h"
#include "kit/elided_label.h"
#include "kit/glyph_icon.h"
#include "kit/plain_label.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ledgio::inst {

namespace {

// `alpha` is a fraction of 1, not a byte: the colour 10, 20, 30 at 0.08 becomes
// "rgba(10,20,30,0.08)".
QString rgba(const QColor& color, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

}  // namespace

QPushButton* datePicker(QWidget* context, const QString& label, const std::optional<QDate>& current,
                        std::function<void(const DateTime&)> onPicked, bool pastOnly, const QString& language)
{
    // An optional that holds an invalid date counts as unset, so fmtDate() below only ever
    // receives a real date.
    const bool set = current && current->isValid();
    auto* field = new QPushButton(context);
    field->setObjectName(QStringLiteral("instDatePicker"));
    field->setIcon(GlyphIcon::make(QStringLiteral("📅"), LedgioTheme::colour(ColourRole::Primary)));
    field->setText(set ? label + QStringLiteral(": ") + fmtDate(*current) : label);
    field->setAccessibleName(field->text());
    field->setCursor(Qt::PointingHandCursor);
    field->setMinimumHeight(40);
    LedgioTheme::setSheet(field, QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; border: 1px solid @rule; "
                                        "border-radius: 8px; background: palette(base); color: %1; }")
                             .arg(set ? QStringLiteral("@text") : LedgioTheme::colour(ColourRole::MutedText).name()));
    // Everything is captured by value, because the arguments may be gone by the time of the click.
    // Today and the offered days are worked out at each click, so a field left on screen past
    // midnight still offers the right range.
    QObject::connect(field, &QPushButton::clicked, field, [field, current, onPicked, pastOnly, language, label] {
        const QDate today = localDay(Clock::now());
        const PickableDays days = pickableDays(pastOnly, today);
        openCalendar(field, label, language, firstShownDay(current, days, today), days, [onPicked](const QDate& day) {
            if (onPicked)
                onPicked(localMidnight(day));
        });
    });
    return field;
}

QDialog* openCalendar(QWidget* parent, const QString& title, const QString& language, const QDate& shown,
                      const PickableDays& days, std::function<void(const QDate&)> onPicked)
{
    return openDayPicker(parent, title, language, shown, days.first, days.last, std::move(onPicked));
}

void followState(QWidget* screen, AppState& state, const QString& language, const QString& currency,
                 std::function<void()> build, std::function<void()> otherwise)
{
    // The layout has to exist before the first build(): renewPage() takes the old page out of
    // screen->layout(), and the caller adds the new one to it. It is installed once and survives
    // every rebuild.
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    build();
    // `language` and `currency` are captured by reference, so they must be fields that live as
    // long as `screen`; the connection ends with it. build() must bring both up to date, as
    // renewPage() does. Otherwise the comparison stays unequal and every later change of the state
    // builds the page again instead of running `otherwise`.
    QObject::connect(&state, &AppState::changed, screen, [&state, &language, &currency, build, otherwise] {
        if (state.language() != language || state.currency() != currency)
            build();
        else if (otherwise)
            otherwise();
    });
}

QVBoxLayout* renewPage(QWidget* screen, AppState& state, QString& language, QString& currency, QWidget*& content)
{
    language = state.language();
    currency = state.currency();
    screen->setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    // On the first build `content` is null and there is nothing to put away. Later the old page is
    // deleted only when control returns to the event loop, since the rebuild may have been started
    // by a signal from a widget inside it.
    if (content) {
        screen->layout()->removeWidget(content);
        content->deleteLater();
    }
    // `content` is a reference to the caller's pointer, so from here on it names the new page and
    // the next call will put this one away.
    content = new QWidget(screen);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return column;
}

QLabel* emptyHint(const QString& text, QWidget* parent)
{
    auto* hint = new QLabel(text, parent);
    hint->setObjectName(QStringLiteral("emptyHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: grey;"));
    return hint;
}

QString amountProblem(const QString& typed, const QString& language)
{
    // Meant for an amount the caller has already refused: a positive number would also be answered
    // with "amount_required". A value of -5 gives the negative message, 0 or blank text gives
    // "amount_required", and other unreadable text gives the message of its own problem.
    const TypedNumber number = readTypedNumber(typed);
    if (number.value && *number.value < 0)
        return numberProblemText(NumberProblem::Negative, language);
    if (number.value || number.problem == NumberProblem::Blank)
        return LedgioLocalizations::t(language, QStringLiteral("amount_required"));
    return numberProblemText(number.problem, language);
}

void tintHeader(QTableView* rows)
{
    // The sheet is set on the header alone, so the cells of the table keep their own style.
    LedgioTheme::setSheet(rows->horizontalHeader(), QStringLiteral("QHeaderView::section { background: @successTint; color: @primaryDeep; border: none; padding: 6px; "
                           "font-weight: bold; }"));
}

QWidget* summaryCard(const QString& name, const QString& label, const QString& value, const QColor& color,
                     const QString& glyph, QWidget* parent, QLabel** figure)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name + QStringLiteral("Card"));
    // The selector by object name keeps the background and border on the card; a bare QFrame rule
    // would also draw them around the labels, as QLabel is a QFrame. `name` therefore has to be
    // usable in a style sheet selector, without spaces.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                                .arg(card->objectName(), rgba(color, 0.08), rgba(color, 0.20)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    auto* mark = new QLabel(card);
    mark->setPixmap(GlyphIcon::make(glyph, color, 48).pixmap(26, 26));
    row->addWidget(mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* caption = new ElidedLabel(label, card);
    QFont small = caption->font();
    // Sizes follow the inherited font: at 10 points the caption gets 9 and the figure 12.5.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    caption->setFont(small);
    LedgioTheme::setSheet(caption, QStringLiteral("color: @mutedText;"));
    auto* shown = plainLabel(value, card, name + QStringLiteral("Value"));
    QFont bold = shown->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    shown->setFont(bold);
    shown->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    // Figures read left to right: the start side is set, not taken from them.
    shown->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
                        | (card->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    texts->addWidget(caption);
    texts->addWidget(shown);
    row->addLayout(texts, 1);
    // The spoken name is set once from the initial value. A screen that passes an empty value, or
    // changes the figure later, sets the card's accessible name itself.
    if (!value.isEmpty())
        card->setAccessibleName(label + QStringLiteral(": ") + value);
    // The label belongs to the card, so the pointer handed back is valid only while the card
    // lives.
    if (figure)
        *figure = shown;
    return card;
}

QPushButton* actionBtn(const QIcon& icon, const QColor& color, const QString& label, std::function<void()> action,
                       QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setObjectName(QStringLiteral("instActionBtn"));
    button->setIcon(icon);
    button->setMinimumHeight(44);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; "
                                         "border-radius: 8px; padding: 6px 14px; } "
                                         "QPushButton:disabled { background: %2; }")
                                  .arg(color.name(), rgba(color, 0.5)));
    // With an empty `action` the click stays unconnected, as calling an empty std::function would
    // throw.
    if (action)
        QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
    return button;
}

}  // namespace ledgio::inst
