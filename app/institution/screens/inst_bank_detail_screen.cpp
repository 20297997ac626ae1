#include "institution/screens/inst_bank_detail_screen.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/bank_accounts.h"
#include "institution/bank_movement.h"
#include "institution/bank_movement_model.h"
#include "institution/derived_values.h"
#include "institution/inst_fields.h"
#include "institution/screens/bank_movement_sheet.h"
#include "institution/screens/inst_banks_screen.h"
#include "institution/screens/list_save.h"
#include "kit/desktop_layout.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/record_row_delegate.h"
#include "kit/record_table_view.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

QString word()
{
    return QString::fromLatin1(InstBanksScreen::kWord);
}

struct Action
{
    const char* type;
    const char* glyph;
    QRgb color;
};

constexpr Action kActions[] = {
        {"deposit", "＋", LedgioTheme::kGreenText},
        {"withdraw", "－", LedgioTheme::kRedText},
        {"transfer", "⇄", LedgioTheme::kTealDeep},
};

QPushButton* filledButton(const QString& text, const QColor& color, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(44);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; "
                                         "border-radius: 8px; padding: 6px 14px; }")
                                  .arg(color.name()));
    return button;
}

}  // namespace

InstBankDetailScreen::InstBankDetailScreen(RecordLists& lists, std::string accountId, QString language,
                                           QString currency, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_lists(lists), m_id(std::move(accountId)), m_language(std::move(language)),
      m_currency(std::move(currency)), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("instBankDetailScreen"));
    setAutoFillBackground(true);
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    const auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_title = new PageTitleBar(QString(), [this] { Navigator::closeRoute(this); }, t("close"), this);
    column->addWidget(m_title);

    auto* content = new QHBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(16);
    auto* side = new QWidget(this);
    side->setFixedWidth(280);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(8);
    m_card = new QWidget(side);
    m_card->setObjectName(QStringLiteral("balanceCard"));
    auto* cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(16, 14, 16, 14);
    auto* caption = new QLabel(t("account_balance"), m_card);
    m_balance = new QLabel(m_card);
    m_balance->setObjectName(QStringLiteral("balanceValue"));
    QFont big = m_balance->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_balance->setFont(big);
    // Figures read left to right: the start side is set, not taken from them.
    const Qt::Alignment start = Qt::AlignAbsolute | Qt::AlignVCenter
                                | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    for (QLabel* label : {caption, m_balance}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(start);
        cardColumn->addWidget(label);
    }
    sideColumn->addWidget(m_card);
    sideColumn->addSpacing(4);
    for (const Action& action : kActions) {
        const QString type = QString::fromLatin1(action.type);
        auto* button = filledButton(QString::fromUtf8(action.glyph) + QLatin1Char(' ') + t(action.type),
                                    QColor(action.color), side);
        button->setObjectName(type + QStringLiteral("Button"));
        button->setProperty("movementType", type);
        connect(button, &QPushButton::clicked, this, [this, type] { addMovement(type); });
        sideColumn->addWidget(button);
        m_actions << button;
    }
    sideColumn->addStretch(1);
    content->addWidget(side);

    m_model = new BankMovementModel(m_language, m_currency, this);
    m_body = new QStackedWidget(this);
    m_view = new QTableView(m_body);
    m_view->setObjectName(QStringLiteral("movementRows"));
    RecordTableView::arrange(m_view, m_model, BankMovementModel::AmountColumn, 130, 52);
    m_view->horizontalHeader()->setSectionResizeMode(BankMovementModel::GlyphColumn, QHeaderView::Fixed);
    m_view->horizontalHeader()->resizeSection(BankMovementModel::GlyphColumn, 52);
    m_view->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { background: %1; color: %2; border: none; padding: 6px; "
                           "font-weight: bold; }")
                    .arg(QColor(LedgioTheme::kGreenTint).name(), QColor(LedgioTheme::kTealDeep).name()));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setItemDelegate(new RecordRowDelegate(t("edit"), t("delete"), m_view));
    m_view->setAccessibleName(t("banks.movements"));
    m_body->addWidget(m_view);
    m_empty = new QLabel(t("no_movements"), m_body);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey;"));
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    column->addLayout(content, 1);

    if (m_title->backButton())
        setTabOrder(m_title->backButton(), m_actions.first());
    for (int i = 1; i < m_actions.size(); ++i)
        setTabOrder(m_actions[i - 1], m_actions[i]);
    setTabOrder(m_actions.last(), m_view);

    connect(&m_lists, &RecordLists::loaded, this, &InstBankDetailScreen::refresh);
    refresh();
}

QPushButton* InstBankDetailScreen::actionButton(const QString& type) const
{
    for (QPushButton* button : m_actions) {
        if (button->property("movementType").toString() == type)
            return button;
    }
    return nullptr;
}

QString InstBankDetailScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

QString InstBankDetailScreen::title() const
{
    return m_title->title();
}

void InstBankDetailScreen::refresh()
{
    const std::optional<Record> account = m_lists.find(word(), m_id);
    if (!account) {
        // Gone from the list (deleted elsewhere and read again): back to the list.
        QPointer<InstBankDetailScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                Navigator::closeRoute(self);
        });
        return;
    }
    m_title->setTitle(isolatedText(inst::text(*account, "name")));
    const double balance = bankBalance(*account);
    m_balance->setText(formatMoney(balance, 2, m_currency));
    m_card->setStyleSheet(QStringLiteral("#balanceCard { background: %1; border-radius: 12px; } QLabel { color: white; }")
                                  .arg(QColor(balance < 0.0 ? LedgioTheme::kRedText : LedgioTheme::kTealDeep).name()));
    m_model->setAccount(*account);
    m_body->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget*>(m_view) : m_empty);
}

QCoro::Task<> InstBankDetailScreen::commit(QPointer<InstBankDetailScreen> self, bool ok)
{
    if (!self)
        co_return;
    if (!ok) {
        tellNotChanged(self, QStringLiteral("banks"), self->m_language);
        co_return;
    }
    self->refresh();
    co_await saveInstitutionList(self, self->m_lists, word(), QStringLiteral("banks"), self->m_language);
    if (self && self->m_onChanged)
        self->m_onChanged();
}

void InstBankDetailScreen::addMovement(const QString& type)
{
    const std::optional<Record> account = m_lists.find(word(), m_id);
    if (!account)
        return;
    QList<QPair<QString, QString>> targets;
    for (const Record& other : BankAccounts::transferTargets(m_lists.list(word()), *account))
        targets.append({inst::text(other, "id"), inst::text(other, "name")});
    QPointer<InstBankDetailScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    const std::string id = m_id;
    // The checks read the account as it stands when Save is pressed.
    BankMovementSheet::Check check = [self, id, type](std::optional<double> amount, const QString& target) {
        const std::optional<Record> now = self ? self->m_lists.find(word(), id) : std::nullopt;
        return now ? BankAccounts::check(*now, type, amount, target) : BankAccounts::Problem::NoAmount;
    };
    BankMovementSheet::Save save = [self, id, type](double amount, QString note, QString target) {
        bool ok = false;
        if (self) {
            RecordLists& lists = self->m_lists;
            const QString date = toQString(Clock::now().toIso());
            const QString own = toQString(id);
            if (type != QLatin1String("transfer")) {
                ok = lists.update(word(), id, [&](Record& account) {
                    BankAccounts::record(account, type, amount, note, date);
                });
            } else if (lists.find(word(), toStd(target))) {
                // Both entries change the list before it is saved: one save
                // writes them together or not at all.
                ok = lists.update(word(), id, [&](Record& account) {
                    BankAccounts::record(account, QString::fromLatin1(BankMovement::kTransferOut), amount, note, date,
                                         target);
                });
                ok = ok && lists.update(word(), toStd(target), [&](Record& account) {
                    BankAccounts::record(account, QString::fromLatin1(BankMovement::kTransferIn), amount, note, date,
                                         own);
                });
            }
        }
        return commit(self, ok);
    };
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new BankMovementSheet(language, type, currency, targets, check, save, sheet);
    });
}

}  // namespace ledgio
