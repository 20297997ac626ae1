/*
 * Supplies the parts that the personal pages are put together from: styled labels and buttons,
 * centred columns, a busy bar, and a card that is a button. Beside these stand helpers for
 * behaviour the pages share: following the language and currency, putting work off until after a
 * paint, and loading the debts book. The widget makers hand back objects owned by the parent they
 * are given. The helpers that act later depend on the page's lifetime, through a context object or
 * a callback that says whether the page is still current.
 */
#include "personal/screens/personal_widgets.h"
#include "kit/plain_label.h"

#include "core/app_state.h"
#include "personal/debt_format.h"
#include "personal/debts_service.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

namespace ledgio::personal_ui {

QLabel* heading(const QString& text, QWidget* parent, const QString& name, qreal scale)
{
    auto* label = plainLabel(text, parent, name);
    QFont bold = label->font();
    bold.setBold(true);
    // The factor applies to the label's own point size: 10 points at a scale of 1.5 become 15.
    if (scale != 1.0)
        bold.setPointSizeF(bold.pointSizeF() * scale);
    label->setFont(bold);
    return label;
}

// HexArgb writes the alpha first, and the plain form of name() would drop it. Pure red with the
// default alpha of 31 gives "#1fff0000".
QString tint(const QColor& colour, int alpha)
{
    QColor ground = colour;
    ground.setAlpha(alpha);
    return ground.name(QColor::HexArgb);
}

QProgressBar* loadingBar(QWidget* parent)
{
    auto* progress = new QProgressBar(parent);
    progress->setObjectName(QStringLiteral("loadingIndicator"));
    // An equal minimum and maximum of 0 puts a QProgressBar in its busy state, which shows
    // movement and no percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    LedgioTheme::setSheet(progress, QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                           " QProgressBar::chunk { background: @primary; }"));
    return progress;
}

// Starts empty; loadBookInto writes the reason and shows it on failure, and hides it again after a
// load that succeeds.
QLabel* loadErrorLabel(QWidget* parent)
{
    auto* label = plainLabel(QString(), parent, QStringLiteral("loadError"));
    wrapWithin(label);
    LedgioTheme::setSheet(label, QStringLiteral("QLabel { color: @owe; padding: 16px; }"));
    label->hide();
    return label;
}

// The column takes almost all the width until it reaches `maxWidth`, and the rest is split evenly.
// With a maximum of 600 in a row of 1000, each side gets 200.
void centreInRow(QHBoxLayout* row, QWidget* column, int maxWidth)
{
    column->setMaximumWidth(maxWidth);
    row->addStretch(1);
    row->addWidget(column, 100);
    row->addStretch(1);
}

QWidget* readingColumn(QBoxLayout* page, int maxWidth, const QString& name, QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setObjectName(name);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    centreInRow(row, column, maxWidth);
    page->addLayout(row, 1);
    return column;
}

QToolButton* titleButton(const QString& glyph, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(40, 36);
    button->setAutoRaise(true);
    QFont bigger = button->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.3);
    button->setFont(bigger);
    return button;
}

void followLanguageAndCurrency(QObject* page, AppState& state, QString& lang, QString& currency,
                               std::function<void()> retranslate)
{
    // The lambda keeps references, so `lang` and `currency` must live as long as `page`: it is the
    // connection's context, and its destruction is what stops the calls.
    QObject::connect(&state, &AppState::changed, page, [&state, &lang, &currency, retranslate = std::move(retranslate)] {
        if (lang == state.language() && currency == state.currency())
            return;
        // Both values are stored before the callback runs, so that `retranslate` already reads the
        // new ones.
        lang = state.language();
        currency = state.currency();
        retranslate();
    });
}

namespace {

// A call held in an event of a lower priority than the one that draws the
// window, so that it comes after whatever was waiting to be drawn, in a
// turn of its own.
class PaintedCall : public QObject
{
public:
    // As a child of `owner` the call is deleted with it, and Qt then drops the event still queued
    // for it.
    PaintedCall(QObject* owner, std::function<void()> run) : QObject(owner), m_run(std::move(run)) {}

    static QEvent::Type type()
    {
        // Registered once and kept, since each registration hands out a new number and the posted
        // event would no longer match the one tested in event().
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != type())
            return QObject::event(event);
        // Run from the next turn of the event loop, not from this one: the
        // frame just drawn is handed to the screen before the rest is built,
        // and neither holds the window still for the other.
        QTimer::singleShot(0, parent(), std::move(m_run));
        // The timer has taken m_run and has the owner as its context, so the callback is dropped
        // if the owner goes before the next turn. From here on no member may be touched.
        delete this;
        return true;
    }

private:
    std::function<void()> m_run;
};

}  // namespace

void afterPendingPaint(QObject* owner, std::function<void()> run)
{
    auto* call = new PaintedCall(owner, std::move(run));
    // Qt delivers posted events by priority, highest first; LowEventPriority is -1, so this one is
    // posted at -2. The queue takes ownership of the event, which is why it is made with new.
    QCoreApplication::postEvent(call, new QEvent(PaintedCall::type()), Qt::LowEventPriority - 1);
}

QCoro::Task<BookLoad> loadBookInto(DebtsService& service, std::function<bool()> current,
                                   std::optional<DebtsData>& data, QLabel* loadError, const QString& lang)
{
    // `current` is held by value and survives the wait, while `data`, `loadError` and `lang`
    // belong to the page and may be gone. So `current` is asked before any of them is used, and it
    // must itself be callable after the page has gone.
    ServiceOutcome<DebtsData> loaded = co_await service.load();
    if (!current())
        co_return BookLoad::Stale;
    if (!loaded.ok()) {
        // `data` is left as it was, so a book from an earlier load stays in place beside the
        // error.
        loadError->setText(debtLoadFailureText(lang, loaded.detail));
        loadError->show();
        co_return BookLoad::Failed;
    }
    data = std::move(*loaded.value);
    loadError->hide();
    co_return BookLoad::Loaded;
}

CardButton::CardButton(QWidget* parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A QPushButton is fixed in height by default, which would keep the card from growing with its
    // content.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// A push button measures its own text and icon, which says nothing about labels laid out inside
// it. So this and the three methods below ask the layout, and fall back to the button until one is
// set.
QSize CardButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QPushButton::sizeHint();
}

QSize CardButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
}

bool CardButton::hasHeightForWidth() const
{
    return layout() ? layout()->hasHeightForWidth() : QPushButton::hasHeightForWidth();
}

// Parent layouts ask for this when hasHeightForWidth is true, so the two must agree. It lets
// wrapped text make a narrow card taller.
int CardButton::heightForWidth(int width) const
{
    return layout() ? layout()->totalHeightForWidth(width) : QPushButton::heightForWidth(width);
}

void CardButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // Goes through the button's own press, so slots connected to clicked run as they do for
        // the mouse. Keys not taken here, Space among them, are left to QPushButton.
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace ledgio::personal_ui
