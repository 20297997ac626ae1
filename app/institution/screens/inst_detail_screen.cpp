/*
 * Builds the frame shared by pages that show one record, and keeps that page in step with the list
 * the record lives in. The constructor makes the title bar and an empty card, so that a subclass
 * can hang its extra labels on the card before it calls build() for the rest. After build(), each
 * load of the lists runs the subclass's refresh(), which can fetch the record through current()
 * and draw it through showBalance(). A press on an entry button leaves through the layout's
 * onAction, and the finished entry comes back through commit(). showBalance() and emptyText() use
 * widgets that build() creates, so build() has to come first.
 */
#include "institution/screens/inst_detail_screen.h"

#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/inst_fields.h"
#include "institution/screens/inst_screen_kit.h"
#include "institution/screens/list_save.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/record_row_delegate.h"
#include "kit/record_table_view.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

// The lists are held by reference and must outlive the page; the strings and the callback are
// moved in, so a subclass should read the members afterwards and not its own moved parameters.
InstDetailScreen::InstDetailScreen(RecordLists& lists, QString word, std::string id, QString language,
                                   QString currency, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_lists(lists), m_word(std::move(word)), m_id(std::move(id)), m_language(std::move(language)),
      m_currency(std::move(currency)), m_onChanged(std::move(onChanged))
{
    setAutoFillBackground(true);
    // Set before build() runs, because build() reads layoutDirection() to choose the side on which
    // the card's labels start.
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_title = new PageTitleBar(QString(), [this] { Navigator::closeRoute(this); }, t("close"), this);
    column->addWidget(m_title);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("balanceCard"));
}

QString InstDetailScreen::t(const char* key) const
{
    return LedgioLocalizations::t(m_language, QString::fromLatin1(key));
}

// Meant to run once per page, with at least one action: the tab order below takes the first and
// the last button without a check.
void InstDetailScreen::build(const Layout& layout)
{
    setObjectName(layout.name);
    auto* content = new QHBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(16);
    auto* side = new QWidget(this);
    side->setFixedWidth(280);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(8);
    // The card was parked on the page itself by the constructor. Labels already made as its
    // children move into the side column with it.
    m_card->setParent(side);
    auto* cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(16, 14, 16, 14);
    auto* caption = plainLabel(t(layout.captionKey), m_card);
    m_balance = plainLabel(QString(), m_card, QStringLiteral("balanceValue"));
    QFont big = m_balance->font();
    big.setBold(true);
    // The size is scaled from the label's own font, so a 10 point font gives an 18 point balance.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_balance->setFont(big);
    // Figures read left to right: the start side is set, not taken from them.
    const Qt::Alignment start = Qt::AlignAbsolute | Qt::AlignVCenter
                                | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    QList<QLabel*> lines{caption, m_balance};
    lines += layout.extraLines;
    for (QLabel* label : lines) {
        label->setAlignment(start);
        cardColumn->addWidget(label);
    }
    sideColumn->addWidget(m_card);
    sideColumn->addSpacing(4);
    for (const Action& action : layout.actions) {
        const QString type = QString::fromLatin1(action.type);
        // The sign is drawn beside the word: a reader hears the word alone.
        auto* button = inst::actionBtn(GlyphIcon::make(QString::fromUtf8(action.glyph), Qt::white),
                                       LedgioTheme::colour(action.color), t(action.textKey),
                                       [onAction = layout.onAction, type] { onAction(type); }, side);
        button->setObjectName(type + QStringLiteral("Button"));
        // actionButton() finds a button by this property, not by its object name or its translated
        // text.
        button->setProperty("entryType", type);
        sideColumn->addWidget(button);
        m_actions << button;
    }
    sideColumn->addStretch(1);
    content->addWidget(side);

    m_body = new QStackedWidget(this);
    m_view = new QTableView(m_body);
    m_view->setObjectName(layout.rowsName);
    RecordTableView::arrange(m_view, layout.model, layout.amountColumn, layout.amountWidth, 52);
    m_view->horizontalHeader()->setSectionResizeMode(layout.glyphColumn, QHeaderView::Fixed);
    m_view->horizontalHeader()->resizeSection(layout.glyphColumn, 52);
    inst::tintHeader(m_view);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setItemDelegate(new RecordRowDelegate(t("edit"), t("delete"), m_view));
    m_view->setAccessibleName(t(layout.rowsKey));
    m_body->addWidget(m_view);
    m_empty = inst::emptyHint(t(layout.emptyKey), m_body);
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    // The parameter hides QWidget::layout(), hence this->. The cast holds because the constructor
    // installed a QVBoxLayout on the page.
    static_cast<QVBoxLayout*>(this->layout())->addLayout(content, 1);

    // Tab goes from the back button, if there is one, through the entry buttons in layout order
    // and then to the table. With four actions the loop links 0 to 1, 1 to 2 and 2 to 3.
    if (m_title->backButton())
        setTabOrder(m_title->backButton(), m_actions.first());
    for (int i = 1; i < m_actions.size(); ++i)
        setTabOrder(m_actions[i - 1], m_actions[i]);
    setTabOrder(m_actions.last(), m_view);

    // Connected last, so that a load cannot reach refresh() before the widgets it fills exist. The
    // connection ends with the page, which is its context object.
    connect(&m_lists, &RecordLists::loaded, this, [this] { refresh(); });
}

QPushButton* InstDetailScreen::actionButton(const QString& type) const
{
    for (QPushButton* button : m_actions) {
        if (button->property("entryType").toString() == type)
            return button;
    }
    return nullptr;
}

// Goes by the page of the stack that showBalance() chose last, not by the model. Before the first
// showBalance() the table is current, as it was added first, so the result is empty.
QString InstDetailScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

QString InstDetailScreen::title() const
{
    return m_title->title();
}

// Looks the record up afresh and returns a copy, so changing the result does not change the list.
std::optional<Record> InstDetailScreen::current()
{
    std::optional<Record> record = m_lists.find(m_word, m_id);
    if (!record) {
        // Gone from the list (deleted elsewhere and read again): back to the list.
        QPointer<InstDetailScreen> self(this);
        // The close waits for the event loop because the caller is still inside refresh(), which
        // may even be running in a subclass constructor, before the page has been pushed on the
        // navigator.
        QTimer::singleShot(0, this, [self] {
            if (self)
                Navigator::closeRoute(self);
        });
        return std::nullopt;
    }
    m_title->setTitle(isolatedText(inst::text(*record, "name")));
    return record;
}

void InstDetailScreen::showBalance(double balance, QRgb color, int entries)
{
    m_balance->setText(shownMoney(balance, m_currency));
    // The selector keeps the background to the card itself, while the QLabel rule reaches the
    // labels inside it. name() gives the colour as #rrggbb without alpha, so 0xff102030 becomes
    // #102030.
    m_card->setStyleSheet(QStringLiteral("#balanceCard { background: %1; border-radius: 12px; } QLabel { color: white; }")
                                  .arg(QColor(color).name()));
    // The cast gives both branches one common type, since a table view and a label have none of
    // their own.
    m_body->setCurrentWidget(entries > 0 ? static_cast<QWidget*>(m_view) : m_empty);
}

// Static and given a plain pointer, because a sheet can finish after its page is gone; a null page
// ends the task before any member is read. storeChange gets one callback that redraws the page and
// one that passes the change to the owner, whose m_onChanged may be empty.
QCoro::Task<> InstDetailScreen::commit(InstDetailScreen* screen, bool ok)
{
    if (!screen)
        co_return;
    co_await storeChange(screen, screen->m_lists, screen->m_word, screen->m_language, ok, [screen] { screen->refresh(); },
                       [screen] {
                           if (screen->m_onChanged)
                               screen->m_onChanged();
                       });
}

}  // namespace ledgio
