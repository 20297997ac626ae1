#pragma once

#include "personal/debts_data.h"
#include "kit/plain_label.h"

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QObject;
class QProgressBar;
class QToolButton;
class QWidget;

namespace ledgio {
class AppState;
class DebtsService;
}

namespace ledgio::personal_ui {

// The kit's plain label, as the personal pages name it.
using ledgio::plainLabel;

// A bold plainLabel; `scale` enlarges its font (1.0 keeps the size).
QLabel* heading(const QString& text, QWidget* parent, const QString& name = {}, qreal scale = 1.0);

// `colour` made see-through (alpha out of 255), as a style-sheet colour.
QString tint(const QColor& colour, int alpha = 31);

// The thin busy line under a page's title bar while the book loads.
QProgressBar* loadingBar(QWidget* parent);

// The red line that says why the book could not be loaded; hidden at first.
QLabel* loadErrorLabel(QWidget* parent);

// Puts `column` in the middle of `row`, no wider than `maxWidth`, with
// equal room on either side.
void centreInRow(QHBoxLayout* row, QWidget* column, int maxWidth);
// A new column no wider than a reading width (`maxWidth`), centred in a row
// added to `page` with stretch 1: the body of a page.
QWidget* readingColumn(QBoxLayout* page, int maxWidth, const QString& name, QWidget* parent);

// A title bar button showing `glyph` a little larger, with `tip` as its
// tooltip and accessible name.
QToolButton* titleButton(const QString& glyph, const QString& tip, const QString& name, QWidget* parent);

// Keeps `page`'s `lang` and `currency` on the app's: when either changes,
// both are taken and `retranslate` runs. `lang` and `currency` are members
// of `page`, which ends the following when it goes.
void followLanguageAndCurrency(QObject* page, AppState& state, QString& lang, QString& currency,
                               std::function<void()> retranslate);

// How one load of the debts book ended for a page.
enum class BookLoad {
    Stale,   // the page went, or a later load began: leave everything alone
    Loaded,  // `data` holds the book
    Failed,  // `loadError` shows why
};

// Runs `run` once what is waiting to be drawn has been drawn: a page that
// has just opened shows its frame first and builds the rest after. Never
// runs once `owner` is gone.
void afterPendingPaint(QObject* owner, std::function<void()> run);

// Loads the book into `data`. `current` says whether the page is still
// there and this load is its latest; only then are `data` and `loadError`
// (members of the page, as is `lang`) touched.
QCoro::Task<BookLoad> loadBookInto(DebtsService& service, std::function<bool()> current,
                                   std::optional<DebtsData>& data, QLabel* loadError, const QString& lang);

// A card that is a button: it takes focus, answers Space, Return and Enter
// and a screen reader's press, and sizes itself by what its layout holds.
class CardButton : public QPushButton
{
public:
    explicit CardButton(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ledgio::personal_ui
