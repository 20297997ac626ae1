#include "institution/screens/inst_employee_detail_screen.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/derived_values.h"
#include "institution/employee_history_model.h"
#include "institution/employee_payroll.h"
#include "institution/inst_fields.h"
#include "institution/screens/inst_employees_screen.h"
#include "institution/screens/list_save.h"
#include "institution/screens/payroll_entry_sheet.h"
#include "kit/desktop_layout.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/record_row_delegate.h"
#include "kit/record_table_view.h"
#include "kit/snack.h"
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
    return QString::fromLatin1(InstEmployeesScreen::kWord);
}

struct Action
{
    const char* type;
    const char* textKey;
    const char* glyph;
    QRgb color;
};

constexpr Action kActions[] = {
        {"pay", "pay_salary", "💳", LedgioTheme::kTealDeep},
        {"advance", "advance", "🐖", LedgioTheme::kRedText},
        {"bonus", "bonus", "＋", LedgioTheme::kGreenText},
        {"deduction", "deduction", "－", LedgioTheme::kRedText},
};

// A filled button of the colour, with white glyph and label.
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

InstEmployeeDetailScreen::InstEmployeeDetailScreen(RecordLists& lists, std::string employeeId, QString language,
                                                   QString currency, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_lists(lists), m_id(std::move(employeeId)), m_language(std::move(language)),
      m_currency(std::move(currency)), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("instEmployeeDetailScreen"));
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
    auto* caption = new QLabel(t("employee_balance"), m_card);
    m_balance = new QLabel(m_card);
    m_balance->setObjectName(QStringLiteral("balanceValue"));
    QFont big = m_balance->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_balance->setFont(big);
    m_salary = new QLabel(m_card);
    m_salary->setObjectName(QStringLiteral("salaryLine"));
    m_next = new QLabel(m_card);
    m_next->setObjectName(QStringLiteral("nextSalaryLine"));
    // Figures read left to right: the start side is set, not taken from them.
    const Qt::Alignment start = Qt::AlignAbsolute | Qt::AlignVCenter
                                | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    for (QLabel* label : {caption, m_balance, m_salary, m_next}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(start);
        cardColumn->addWidget(label);
    }
    sideColumn->addWidget(m_card);
    sideColumn->addSpacing(4);
    for (const Action& action : kActions) {
        const QString type = QString::fromLatin1(action.type);
        auto* button = filledButton(QString::fromUtf8(action.glyph) + QLatin1Char(' ') + t(action.textKey),
                                    QColor(action.color), side);
        button->setObjectName(type + QStringLiteral("Button"));
        button->setProperty("entryType", type);
        connect(button, &QPushButton::clicked, this, [this, type] { addTx(type); });
        sideColumn->addWidget(button);
        m_actions << button;
    }
    sideColumn->addStretch(1);
    content->addWidget(side);

    m_model = new EmployeeHistoryModel(m_language, m_currency, this);
    m_body = new QStackedWidget(this);
    m_view = new QTableView(m_body);
    m_view->setObjectName(QStringLiteral("historyRows"));
    RecordTableView::arrange(m_view, m_model, EmployeeHistoryModel::AmountColumn, 120, 52);
    m_view->horizontalHeader()->setSectionResizeMode(EmployeeHistoryModel::GlyphColumn, QHeaderView::Fixed);
    m_view->horizontalHeader()->resizeSection(EmployeeHistoryModel::GlyphColumn, 52);
    m_view->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { background: %1; color: %2; border: none; padding: 6px; "
                           "font-weight: bold; }")
                    .arg(QColor(LedgioTheme::kGreenTint).name(), QColor(LedgioTheme::kTealDeep).name()));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setItemDelegate(new RecordRowDelegate(t("edit"), t("delete"), m_view));
    m_view->setAccessibleName(t("employees.history"));
    m_body->addWidget(m_view);
    m_empty = new QLabel(t("no_salary_history"), m_body);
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

    connect(&m_lists, &RecordLists::loaded, this, &InstEmployeeDetailScreen::refresh);
    refresh();
}

QPushButton* InstEmployeeDetailScreen::actionButton(const QString& type) const
{
    for (QPushButton* button : m_actions) {
        if (button->property("entryType").toString() == type)
            return button;
    }
    return nullptr;
}

QString InstEmployeeDetailScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

QString InstEmployeeDetailScreen::title() const
{
    return m_title->title();
}

void InstEmployeeDetailScreen::refresh()
{
    const std::optional<Record> employee = m_lists.find(word(), m_id);
    if (!employee) {
        // Gone from the list (deleted elsewhere and read again): back to the list.
        QPointer<InstEmployeeDetailScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                Navigator::closeRoute(self);
        });
        return;
    }
    const auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    m_title->setTitle(isolatedText(inst::text(*employee, "name")));
    const double owed = employeeOutstanding(*employee);
    m_balance->setText(formatMoney(owed, 2, m_currency));
    m_salary->setText(QStringLiteral("%1: %2").arg(
            t("salary"), isolatedLtr(formatMoney(inst::number(*employee, "salary"), 0, m_currency))));
    m_next->setText(QStringLiteral("%1: %2").arg(
            t("next_salary"), isolatedLtr(EmployeePayroll::dateText(inst::text(*employee, "salaryDate")))));
    m_card->setStyleSheet(QStringLiteral("#balanceCard { background: %1; border-radius: 12px; } QLabel { color: white; }")
                                  .arg(QColor(owed > 0.0 ? LedgioTheme::kRedText : LedgioTheme::kGreenText).name()));
    m_model->setEmployee(*employee);
    m_body->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget*>(m_view) : m_empty);
}

QCoro::Task<> InstEmployeeDetailScreen::commit(QPointer<InstEmployeeDetailScreen> self, bool ok)
{
    if (!self)
        co_return;
    if (!ok) {
        tellNotChanged(self, QStringLiteral("employees"), self->m_language);
        co_return;
    }
    self->refresh();
    co_await InstEmployeesScreen::saveEmployees(self, self->m_lists, self->m_language);
    if (self && self->m_onChanged)
        self->m_onChanged();
}

void InstEmployeeDetailScreen::addTx(const QString& type)
{
    QPointer<InstEmployeeDetailScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    const std::string id = m_id;
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new PayrollEntrySheet(language, type, currency, [self, id, type](double amount, QString note) {
            const bool ok = self && self->m_lists.update(word(), id, [&](Record& employee) {
                EmployeePayroll::addEntry(employee, type, amount, note, Clock::now());
            });
            return commit(self, ok);
        }, sheet);
    });
}

}  // namespace ledgio
