/*
 * Shows what is owed to one supplier and records payments and new debts straight into the record
 * the caller passed in. Either button opens a sheet through addTransaction(); its result goes into
 * m_supplier, then refresh() redraws the card and the entries, and then the callback lets the
 * owner react. The balance is not kept here but worked out from the record at each refresh(). The
 * record is held by reference, so it must stay in place as long as the page is open.
 */
#include "screens/supplier_detail_screen.h"

#include "l10n/app_localizations.h"
#include "layouts/desktop_layout.h"
#include "models/supplier_record.h"
#include "models/party_entries_model.h"
#include "providers/app_state.h"
#include "utils/number_text.h"
#include "widgets/amount_note_sheet.h"
#include "widgets/navigator.h"
#include "widgets/page_title_bar.h"
#include "widgets/record_row_delegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ledgio {

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xC6, 0x28, 0x28);

// name() gives the colour as #rrggbb, so kGreen enters the style as #2e7d32.
QPushButton* coloredButton(const QString& text, const QColor& color, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; "
                                         "border-radius: 8px; padding: 6px 14px; }")
                              .arg(color.name()));
    return button;
}

}  // namespace

SupplierDetailScreen::SupplierDetailScreen(AppState& state, Record& supplier, QString currency,
                                           std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_state(state), m_supplier(supplier), m_currency(std::move(currency)),
      m_language(state.language()), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("supplierDetailScreen"));
    // A plain child widget does not paint its own background, so without this whatever lies under
    // the page could show through.
    setAutoFillBackground(true);
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_title = new PageTitleBar(SupplierRecord::nameOf(m_supplier), [this] { Navigator::closeRoute(this); },
                               t("close"), this);
    column->addWidget(m_title);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(10);
    m_card = new QWidget(this);
    // refresh() styles the card by this object name, so the two have to change together.
    m_card->setObjectName(QStringLiteral("balanceCard"));
    auto* cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    auto* cardTitle = new QLabel(t("balance"), m_card);
    m_balance = new QLabel(m_card);
    m_balance->setObjectName(QStringLiteral("balanceValue"));
    QFont big = m_balance->font();
    big.setBold(true);
    // The size follows the label's default font, so 10 points become 18.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_balance->setFont(big);
    m_caption = new QLabel(m_card);
    m_caption->setObjectName(QStringLiteral("balanceCaption"));
    // The order in this list is the order on the card from top to bottom.
    for (QLabel* label : {cardTitle, m_balance, m_caption}) {
        label->setAlignment(Qt::AlignCenter);
        cardColumn->addWidget(label);
    }
    content->addWidget(m_card);

    auto* buttons = new QHBoxLayout();
    m_paid = coloredButton(QStringLiteral("✓ ") + t("paid_to_supplier"), kGreen, this);
    m_paid->setObjectName(QStringLiteral("paidButton"));
    m_owed = coloredButton(QStringLiteral("↑ ") + t("owed_to_supplier"), kRed, this);
    m_owed->setObjectName(QStringLiteral("owedButton"));
    connect(m_paid, &QPushButton::clicked, this, [this] { addTransaction(true); });
    connect(m_owed, &QPushButton::clicked, this, [this] { addTransaction(false); });
    buttons->addWidget(m_paid);
    buttons->addWidget(m_owed);
    content->addLayout(buttons);

    m_model = new PartyEntriesModel(m_supplier, PartyEntriesModel::Kind::Supplier, m_currency, this);
    m_body = new QStackedWidget(this);
    m_view = new QTableView(m_body);
    m_view->setObjectName(QStringLiteral("entryRows"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new RecordRowDelegate(t("edit"), t("delete"), m_view));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setShowGrid(false);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(56);
    // The header is hidden but still sets the column widths, so the stretch takes effect.
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_view->setAccessibleName(t("suppliers"));
    m_body->addWidget(m_view);
    m_empty = new QLabel(t("no_debts"), m_body);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey;"));
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    column->addLayout(content, 1);

    // The title bar may have no back button, and then the chain starts at the payment button.
    if (m_title->backButton())
        setTabOrder(m_title->backButton(), m_paid);
    setTabOrder(m_paid, m_owed);
    setTabOrder(m_owed, m_view);
    refresh();
}

QString SupplierDetailScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

void SupplierDetailScreen::refresh()
{
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    m_title->setTitle(SupplierRecord::nameOf(m_supplier));
    const double debt = SupplierRecord::debtOf(m_supplier);
    // A debt of exactly 0 counts as settled and is green. A debt of -50 is green as well and is
    // shown as 50, because the sign is dropped and the colour and the caption tell the two sides
    // apart.
    const QColor color = debt > 0 ? kRed : kGreen;
    m_balance->setText(formatMoney(std::fabs(debt), 2, m_currency));
    m_caption->setText(debt > 0 ? t("owed_to_supplier") : t("paid_to_supplier"));
    // The QLabel rule reaches the labels inside the card, because a style sheet also applies to a
    // widget's children.
    m_card->setStyleSheet(QStringLiteral("#balanceCard { background: %1; border-radius: 12px; } QLabel { color: white; }")
                              .arg(color.name()));
    // The row count that picks the page below is current only after the model has read the record
    // again.
    m_model->reload();
    m_body->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget*>(m_view) : m_empty);
}

void SupplierDetailScreen::addTransaction(bool paid)
{
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    // The sheet may hand back its result after this page is gone, so the callback holds a guarded
    // pointer, and the texts and the colour are copied into the builder.
    QPointer<SupplierDetailScreen> self(this);
    const QString title = paid ? t("paid_to_supplier") : t("owed_to_supplier");
    const QColor color = paid ? kGreen : kRed;
    const QString language = m_language;
    const QString currency = m_currency;
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new AmountNoteSheet(language, title, color, currency, [self, paid](double amount, const QString& note) {
            if (!self)
                return;
            // The entry goes in before refresh(), which works the debt out from the record. The
            // owner is told last, when the page already shows the new balance.
            SupplierRecord::addEntry(self->m_supplier, paid, amount, note, Clock::now());
            self->refresh();
            if (self->m_onChanged)
                self->m_onChanged();
        }, sheet);
    });
}

}  // namespace ledgio
