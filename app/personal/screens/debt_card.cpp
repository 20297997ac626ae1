/*
 * Draws one debt as a card, top to bottom, entirely in the constructor. Texts, colours and buttons
 * are worked out once from the debt and the book, and nothing here refreshes them, so a changed
 * debt needs a new card. The debt's state decides the parts: an active one gets a progress bar and
 * action buttons, a done one is faded. The card changes no data itself; clicks go out through the
 * callbacks in Actions, and setWorking() shuts the whole card off while a change runs.
 */
#include "personal/screens/debt_card.h"

#include "core/number_text.h"
#include "personal/debt_format.h"
#include "personal/debts_list_model.h"
#include "personal/screens/personal_widgets.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

using personal_ui::plainLabel;

// The colour's name() is in #rrggbb form, so any transparency in it is dropped.
QString pill(const QColor& colour)
{
    return QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px; padding: 1px 8px; }")
        .arg(colour.name());
}

// Makes a filled button that runs its own copy of the action, so the reference need not outlive
// the call. An empty action is allowed and makes the click do nothing.
QPushButton* actionButton(const QString& text, const QColor& colour, const QString& name, QWidget* parent,
                          const std::function<void()>& action)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // With the text's width ignored and equal stretch in the row, the buttons share the space
    // evenly whatever the language. A label may then be cut, down to the minimum of 60, so the
    // tooltip repeats it in full.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setMinimumWidth(60);
    button->setToolTip(text);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                         " padding: 6px 10px; font-weight: bold; text-align: center; }"
                                         " QPushButton:disabled { background: #BDBDBD; }")
                              .arg(colour.name()));
    QObject::connect(button, &QPushButton::clicked, parent, [action] {
        if (action)
            action();
    });
    return button;
}

}  // namespace

DebtCard::DebtCard(const Debt& debt, const DebtsData& data, const QString& lang, const QString& currency,
                   Actions actions, QWidget* parent)
    : QFrame(parent), m_debtId(debt.id)
{
    setObjectName(QStringLiteral("debtCard"));
    setProperty("debtId", QString::fromStdString(debt.id));
    // Selected by id because QLabel is itself a QFrame: a rule for the class would put this border
    // around every label in the card.
    setStyleSheet(QStringLiteral("#debtCard { background: palette(base); border: 1px solid #E0E0E0; border-radius: 14px; }"));
    // Shared by the band, the avatar, the type pill and the remaining amount. The due badge and
    // the progress bar choose their own colours.
    const QColor colour = DebtPalette::forDebt(debt);
    auto* column = new QVBoxLayout(this);
    // No margin at the top and sides, so the tinted band reaches the card's edges; the body below
    // brings its own 12 pixels.
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(8);

    // 1. The person and what remains.
    auto* band = new personal_ui::ClickableFrame(actions.open, this);
    band->setObjectName(QStringLiteral("openBand"));
    const bool rtl = lang == QLatin1String("ar");
    // Isolated user text reads as neither direction, so sides are set outright.
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    // AlignAbsolute stops Qt from mirroring the side a second time in a right-to-left layout.
    // Without it, the AlignLeft meant as the end side in Arabic would land on the right.
    const Qt::Alignment end = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter;
    QColor faint = colour;
    faint.setAlpha(40);
    // Gradients are not mirrored with the layout, so the ends are swapped by hand: x runs from 1
    // to 0 in Arabic and from 0 to 1 otherwise, which keeps the tint strongest on the avatar's
    // side. HexArgb is needed to carry the alpha of 40.
    band->setStyleSheet(QStringLiteral("#openBand { border-top-left-radius: 14px; border-top-right-radius: 14px;"
                                       " background: qlineargradient(x1:%1, y1:0, x2:%2, y2:0, stop:0 %3, stop:1 transparent); }")
                            .arg(rtl ? 1 : 0)
                            .arg(rtl ? 0 : 1)
                            .arg(faint.name(QColor::HexArgb)));
    auto* top = new QHBoxLayout(band);
    top->setContentsMargins(12, 10, 12, 10);
    const QString name = QString::fromStdString(data.personName(debt.personId));
    auto* avatar = plainLabel(firstLetter(name), band, QStringLiteral("avatar"));
    // A fixed 40x40 square with a radius of 20 makes a circle.
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 20px; font-weight: bold;"
                                         " font-size: 16px; }")
                              .arg(colour.name()));
    top->addWidget(avatar);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    auto* nameLabel = plainLabel(isolatedText(name), band, QStringLiteral("personName"));
    // Keeps a long name from widening the card: the label takes only the width left beside the
    // avatar and the amount.
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameLabel->setAlignment(start);
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);
    who->addWidget(nameLabel);
    auto* type = plainLabel(DebtsListModel::typeLabel(debt, lang), band, QStringLiteral("typePill"));
    type->setStyleSheet(pill(colour));
    // The stretch after the pill keeps it as wide as its text; placed directly in the column it
    // would fill the whole width. The due badge gets a row of its own for the same reason.
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(type);
    typeRow->addStretch();
    who->addLayout(typeRow);
    top->addLayout(who, 1);
    auto* money = new QVBoxLayout;
    money->setSpacing(0);
    auto* remaining = plainLabel(isolatedLtr(fmtMoney(data.remaining(debt), currency)), band, QStringLiteral("remaining"));
    QFont large = remaining->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.25);
    remaining->setFont(large);
    remaining->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    remaining->setAlignment(end);
    money->addWidget(remaining);
    auto* remainingLabel = plainLabel(dtr(lang, QStringLiteral("remaining")), band);
    remainingLabel->setAlignment(end);
    remainingLabel->setStyleSheet(QStringLiteral("color: #757575;"));
    money->addWidget(remainingLabel);
    top->addLayout(money);
    auto* chevron = plainLabel(rtl ? QStringLiteral("‹") : QStringLiteral("›"), band);
    chevron->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 20px;"));
    top->addWidget(chevron);
    column->addWidget(band);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    body->setSpacing(8);
    column->addLayout(body);

    // 2. The due badge.
    const QColor dueColour = DebtsListModel::dueColour(debt);
    auto* due = plainLabel(DebtsListModel::dueText(debt, lang), this, QStringLiteral("dueBadge"));
    QColor dueGround = dueColour;
    // The badge's ground is its text colour at 30 of 255, about 12 per cent.
    dueGround.setAlpha(30);
    due->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 4px 8px; }")
                           .arg(dueColour.name(), dueGround.name(QColor::HexArgb)));
    auto* dueRow = new QHBoxLayout;
    dueRow->addWidget(due);
    dueRow->addStretch();
    body->addLayout(dueRow);

    // 3. The progress, while the debt is active.
    if (debt.isActive()) {
        // Depends only on the direction of the debt, so it can differ from the colour of the band
        // above.
        const QColor barColour = debt.isLend() ? DebtPalette::lend() : DebtPalette::soon();
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("progress"));
        bar->setRange(0, 1000);
        // A thousand steps move the bar more finely than whole percents; a share of 0.4567 becomes
        // 456, as the cast cuts the rest. The share has to lie between 0 and 1, because
        // QProgressBar ignores a value outside its range.
        bar->setValue(static_cast<int>(DebtsListModel::progressShare(data, debt) * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        bar->setStyleSheet(QStringLiteral("QProgressBar { background: #EEEEEE; border: none; border-radius: 4px; }"
                                          " QProgressBar::chunk { background: %1; border-radius: 4px; }")
                               .arg(barColour.name()));
        body->addWidget(bar);
        auto* under = new QHBoxLayout;
        under->addWidget(plainLabel(DebtsListModel::paidText(data, debt, lang, currency), this, QStringLiteral("paidText")));
        under->addStretch();
        auto* percent = plainLabel(DebtsListModel::percentText(data, debt), this, QStringLiteral("percent"));
        // Grey while the percentage is 0, and in the bar's colour from the first counted percent.
        percent->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;")
                                   .arg(data.progressPercent(debt) > 0 ? barColour.name() : QStringLiteral("#9E9E9E")));
        under->addWidget(percent);
        body->addLayout(under);
    }

    // 4. The note.
    if (debt.note && !debt.note->empty()) {
        auto* note = plainLabel(QStringLiteral("📝 ") + isolatedText(QString::fromStdString(*debt.note)), this,
                                QStringLiteral("note"));
        note->setAlignment(start);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("QLabel { background: #FFF8E1; border-radius: 8px; padding: 6px 8px; }"));
        body->addWidget(note);
    }

    // 5. The dates.
    auto* dates = plainLabel(QStringLiteral("📅 ") + DebtsListModel::datesText(debt), this, QStringLiteral("dates"));
    dates->setStyleSheet(QStringLiteral("color: #757575;"));
    body->addWidget(dates);

    // 6. The actions, while the debt is active.
    if (debt.isActive()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // Any type other than "owe" takes the second branch. Both branches have a button named
        // settleButton that runs the same settle action; only its wording differs, so code that
        // looks it up by name works for either kind.
        if (debt.type == "owe") {
            row->addWidget(actionButton(dtr(lang, QStringLiteral("partial_payment")), DebtPalette::soon(),
                                        QStringLiteral("partialButton"), this, actions.partialPayment),
                           1);
            row->addWidget(actionButton(dtr(lang, QStringLiteral("settled")), DebtPalette::lend(),
                                        QStringLiteral("settleButton"), this, actions.settle),
                           1);
        } else {
            row->addWidget(actionButton(dtr(lang, QStringLiteral("reminder_action")), DebtPalette::teal(),
                                        QStringLiteral("remindButton"), this, actions.remind),
                           1);
            row->addWidget(actionButton(dtr(lang, QStringLiteral("recover")), DebtPalette::lend(),
                                        QStringLiteral("settleButton"), this, actions.settle),
                           1);
        }
        // Undoes three defaults of actionButton(): the tooltip would repeat the symbol instead of
        // words, and the width would be ignored and at least 60. Fixed and added without stretch,
        // the bin stays narrow while the other two share the rest.
        auto* bin = actionButton(QStringLiteral("🗑"), DebtPalette::owe(), QStringLiteral("trashButton"), this,
                                 actions.remove);
        bin->setToolTip(dtr(lang, QStringLiteral("move_to_trash_q")));
        bin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        bin->setMinimumWidth(40);
        row->addWidget(bin);
        body->addLayout(row);
    }

    if (debt.isDone()) {
        // The effect fades the card together with all its children, and setGraphicsEffect() takes
        // ownership of it.
        auto* faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(0.7);
        setGraphicsEffect(faded);
    }
}

// Disabling the card disables its children too, so the action buttons turn grey by their own
// disabled rule and a second click cannot start another change. Each call with true needs a later
// one with false, or the card stays off.
void DebtCard::setWorking(bool working)
{
    setEnabled(!working);
    setCursor(working ? Qt::BusyCursor : Qt::ArrowCursor);
}

}  // namespace ledgio
