#include "personal/screens/debts_trash_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/snack.h"
#include "personal/debt_format.h"
#include "personal/debts_service.h"
#include "personal/screens/debt_dialogs.h"
#include "personal/screens/personal_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

using personal_ui::plainLabel;

QPushButton* outlined(const QString& text, const QColor& colour, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setMinimumWidth(60);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 8px;"
                                         " padding: 6px 10px; background: white; }"
                                         " QPushButton:disabled { color: #BDBDBD; border-color: #BDBDBD; }")
                              .arg(colour.name()));
    return button;
}

}  // namespace

DebtsTrashScreen::DebtsTrashScreen(AppState& state, QWidget* parent)
    : DebtBookPage(state, QStringLiteral("debtsTrashScreen"), QStringLiteral("trash"), parent)
{
    m_emptyButton = personal_ui::titleButton(QStringLiteral("🧹"), dtr(m_lang, QStringLiteral("empty_trash")),
                                             QStringLiteral("emptyTrashButton"), m_title);
    m_emptyButton->hide();
    connect(m_emptyButton, &QToolButton::clicked, this, [this] { detached(emptyTrash()); });
    m_title->addTrailing(m_emptyButton);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll = scroll;
    column()->addWidget(scroll, 1);
}

void DebtsTrashScreen::leave()
{
    Navigator::closeRoute(this, QVariant(m_changed));
}

void DebtsTrashScreen::takeLanguage()
{
    m_emptyButton->setToolTip(dtr(m_lang, QStringLiteral("empty_trash")));
    m_emptyButton->setAccessibleName(dtr(m_lang, QStringLiteral("empty_trash")));
    rebuild();
}

void DebtsTrashScreen::rebuild()
{
    if (!m_data)
        return;
    const std::vector<Debt> trashed = m_data->trashedDebts();
    m_emptyButton->setVisible(!trashed.empty());
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("trashBody"));
    auto* outer = new QHBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* holder = new QWidget(body);
    holder->setMaximumWidth(880);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    outer->addStretch(1);
    outer->addWidget(holder, 100);
    outer->addStretch(1);
    if (trashed.empty()) {
        column->addStretch(1);
        auto* icon = plainLabel(QStringLiteral("🗑"), holder);
        icon->setAlignment(Qt::AlignCenter);
        QFont huge = icon->font();
        huge.setPointSizeF(huge.pointSizeF() * 4);
        icon->setFont(huge);
        icon->setEnabled(false);
        column->addWidget(icon);
        auto* text = plainLabel(dtr(m_lang, QStringLiteral("trash_empty")), holder, QStringLiteral("trashEmpty"));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 16px;"));
        column->addWidget(text);
        column->addStretch(1);
    } else {
        for (const Debt& debt : trashed)
            column->addWidget(trashCard(debt, *m_data));
        column->addStretch(1);
    }
    static_cast<QScrollArea*>(m_scroll)->setWidget(body);
    m_body = body;
}

QWidget* DebtsTrashScreen::trashCard(const Debt& debt, const DebtsData& data)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("trashCard"));
    card->setProperty("debtId", QString::fromStdString(debt.id));
    card->setStyleSheet(QStringLiteral("#trashCard { background: #FFEBEE; border: 1px solid #FFCDD2; border-radius: 14px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    const QColor colour = DebtPalette::forType(debt.type);
    auto* top = new QHBoxLayout;
    const QString name = QString::fromStdString(data.personName(debt.personId));
    auto* avatar = plainLabel(firstLetter(name), card, QStringLiteral("avatar"));
    avatar->setFixedSize(32, 32);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 16px; font-weight: bold; }")
                              .arg(colour.name()));
    top->addWidget(avatar);
    auto* who = plainLabel(isolatedText(name), card, QStringLiteral("personName"));
    who->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Isolated user text reads as neither direction, so its side is set outright.
    who->setAlignment((m_lang == QLatin1String("ar") ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute
                      | Qt::AlignVCenter);
    QFont bold = who->font();
    bold.setBold(true);
    who->setFont(bold);
    top->addWidget(who, 1);
    auto* amount = plainLabel(isolatedLtr(fmtMoney(debt.amount, m_currency)), card, QStringLiteral("amount"));
    amount->setFont(bold);
    amount->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    top->addWidget(amount);
    column->addLayout(top);
    auto* when = plainLabel(dtr(m_lang, QStringLiteral("trashed_on")) + QLatin1Char(' ')
                                + fmtDate(debt.trashedAt.value_or(debt.updatedAt)),
                            card, QStringLiteral("trashedOn"));
    when->setStyleSheet(QStringLiteral("color: %1;").arg(DebtPalette::owe().name()));
    column->addWidget(when);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* restoreButton = outlined(dtr(m_lang, QStringLiteral("restore")), DebtPalette::lend(),
                                   QStringLiteral("restoreButton"), card);
    auto* deleteButton = outlined(dtr(m_lang, QStringLiteral("delete_forever")), DebtPalette::owe(),
                                  QStringLiteral("deleteForeverButton"), card);
    const std::string id = debt.id;
    connect(restoreButton, &QPushButton::clicked, this, [this, id] { detached(restore(id)); });
    connect(deleteButton, &QPushButton::clicked, this, [this, id] { detached(deleteForever(id)); });
    buttons->addWidget(restoreButton, 1);
    buttons->addWidget(deleteButton, 1);
    column->addLayout(buttons);
    return card;
}

void DebtsTrashScreen::markChanged()
{
    if (m_changed)
        return;
    m_changed = true;
    Q_EMIT bookChanged();
}

void DebtsTrashScreen::setWorking(bool working)
{
    if (m_body)
        m_body->setEnabled(!working);
    m_emptyButton->setEnabled(!working);
    setCursor(working ? Qt::BusyCursor : Qt::ArrowCursor);
}

QCoro::Task<> DebtsTrashScreen::restore(std::string id)
{
    QPointer<DebtsTrashScreen> self(this);
    setWorking(true);
    bool restored = false;
    try {
        restored = co_await m_service.restoreDebt(id);
    } catch (const std::exception& error) {
        if (self) {
            endFailedWrite(error);
        }
        co_return;
    }
    if (!self)
        co_return;
    if (restored)
        markChanged();
    co_await reload();
    if (!self)
        co_return;
    setWorking(false);
    if (restored)
        showAppSnack(this, SnackBar::coloured(dtr(m_lang, QStringLiteral("restored")), SnackBar::kSuccess));
    Q_EMIT changeEnded();
}

QCoro::Task<> DebtsTrashScreen::deleteForever(std::string id)
{
    co_await confirmThenWrite(dtr(m_lang, QStringLiteral("delete_debt_q")), dtr(m_lang, QStringLiteral("delete_forever")),
                              [this, id]() { return m_service.removeDebt(id); });
}

QCoro::Task<> DebtsTrashScreen::emptyTrash()
{
    co_await confirmThenWrite(dtr(m_lang, QStringLiteral("empty_trash_confirm")),
                              dtr(m_lang, QStringLiteral("empty_trash")), [this]() { return m_service.emptyTrash(); });
}

QCoro::Task<> DebtsTrashScreen::confirmThenWrite(QString question, QString confirmText,
                                                 std::function<QCoro::Task<>()> write)
{
    QPointer<DebtsTrashScreen> self(this);
    setWorking(true);
    const bool sure = co_await confirmDebtQuestion(this, m_lang, question, confirmText);
    if (!self)
        co_return;
    if (sure) {
        try {
            co_await write();
        } catch (const std::exception& error) {
            if (self) {
                endFailedWrite(error);
            }
            co_return;
        }
        if (!self)
            co_return;
        markChanged();
        co_await reload();
        if (!self)
            co_return;
    }
    setWorking(false);
    Q_EMIT changeEnded();
}

}  // namespace ledgio
