/*
 * Shows stored notifications in a side panel and runs their loading and clearing. The constructor
 * builds a header and a stack of three pages, then starts load(), a coroutine that reads the rows,
 * marks them read in the store, updates the shared unread count and hands the rows to the model.
 * showRows() picks the page and shows or hides "Clear all" by the model's row count, after a load
 * and after a clearing alike. The delegate paints a row from the model's roles. Both coroutines
 * can outlive the panel, so they hold it by QPointer and test that after waiting.
 */
#include "shell/notifications_screen.h"
#include "kit/busy_page.h"
#include "kit/theme.h"

#include "kit/desktop_layout.h"
#include "shell/notification_list_model.h"
#include "l10n/app_localizations.h"
#include "core/app_state.h"
#include "core/ledgio_notification_service.h"
#include "core/local_db.h"
#include "core/notification_store.h"
#include "kit/glyph_icon.h"
#include "core/value_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ledgio {

namespace {


// One notification: a round bell at the start, title over body, age at the end.
class NotificationDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // As wide as the list makes it: a row never asks for more than the
    // panel has, so nothing scrolls sideways.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // One fixed height for every row, which the list's setUniformItemSizes(true) counts on.
        // paint() keeps 10 free above and below, so title and body share 56.
        return {0, 76};
    }

    // Places everything by hand from the row's rectangle, so each horizontal position has a
    // left-to-right and a right-to-left form. The bell and the age are placed first; the texts get
    // the width left between them.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool unread = index.data(NotificationListModel::UnreadRole).toBool();
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect area = option.rect;
        if (unread)
            painter->fillRect(area, QColor(LedgioTheme::withAlpha(LedgioTheme::rgb(ColourRole::Primary), 20)));
        painter->setPen(LedgioTheme::colour(ColourRole::Divider));
        painter->drawLine(area.bottomLeft(), area.bottomRight());

        // The bell at the start edge.
        const int iconSize = 36;
        // Centred in the height: in a row of 76 the bell starts (76 - 36) / 2 = 20 below the top.
        QRect icon(0, area.top() + (area.height() - iconSize) / 2, iconSize, iconSize);
        icon.moveLeft(rtl ? area.right() - 12 - iconSize : area.left() + 12);
        const QColor iconColour = LedgioTheme::colour(unread ? ColourRole::Primary : ColourRole::Muted);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(iconColour.red(), iconColour.green(), iconColour.blue(), 36));
        painter->drawEllipse(icon);
        // The circle's 36 less 8 on each side leaves 20, the size the pixmap is asked for.
        painter->drawPixmap(icon.adjusted(8, 8, -8, -8), GlyphIcon::make(QStringLiteral("🔔"), iconColour).pixmap(20, 20));

        // The age at the end edge.
        const QFont small = NotificationsScreen::ageFont(option.font);
        const QString age = index.data(NotificationListModel::AgeRole).toString();
        // Takes the row's own font, not `small`: ageRect() makes the small font itself, and
        // passing `small` would shrink it twice and measure the age too narrow.
        const QRect ageRect = NotificationsScreen::ageRect(area, age, option.font, option.direction);
        const int ageWidth = ageRect.width();
        painter->setFont(small);
        painter->setPen(LedgioTheme::colour(ColourRole::Muted));
        painter->drawText(ageRect, Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextDontClip, age);

        // Title over body between them.
        QRect texts = area.adjusted(12 + iconSize + 12, 10, -(12 + ageWidth + 8), -10);
        // The width stays and only the left edge moves, as the age is now on the left. In a row
        // 400 wide with an age of 50, the texts are 400 - 60 - 70 = 270 wide; they start at 60
        // left to right and at 70 right to left.
        if (rtl)
            texts = QRect(area.left() + 12 + ageWidth + 8, area.top() + 10, texts.width(), texts.height());
        // The painter runs in the view's direction: leading is the right in Arabic.
        const Qt::Alignment align = Qt::AlignLeading | Qt::AlignTop;
        QFont titleFont = option.font;
        titleFont.setWeight(unread ? QFont::Bold : QFont::Medium);
        painter->setFont(titleFont);
        painter->setPen(LedgioTheme::colour(ColourRole::Text));
        // Measured after the weight is set: bold letters are usually wider, so metrics of the
        // plain font would cut an unread title in the wrong place.
        const QFontMetrics titleMetrics(titleFont);
        const QString title = titleMetrics.elidedText(index.data(NotificationListModel::TitleRole).toString(),
                                                      Qt::ElideRight, texts.width());
        painter->drawText(QRect(texts.left(), texts.top(), texts.width(), titleMetrics.height()), align, title);
        QFont bodyFont = option.font;
        bodyFont.setPointSizeF(bodyFont.pointSizeF() * 0.92);
        painter->setFont(bodyFont);
        painter->setPen(LedgioTheme::colour(ColourRole::TextSecondary));
        const QFontMetrics bodyMetrics(bodyFont);
        const QString body = bodyMetrics.elidedText(index.data(NotificationListModel::BodyRole).toString(),
                                                    Qt::ElideRight, texts.width());
        // One title line and a gap of 2 below the top, so the body follows the title's font when
        // that grows.
        painter->drawText(QRect(texts.left(), texts.top() + titleMetrics.height() + 2, texts.width(), bodyMetrics.height()),
                          align, body);
        // The view paints its other rows with the same painter, so the pen, brush, font and
        // antialiasing set here must not stay behind.
        painter->restore();
    }
};

}  // namespace

QFont NotificationsScreen::ageFont(const QFont& rowFont)
{
    QFont small = rowFont;
    // Needs a row font sized in points, since Qt gives -1 as the point size of a font sized in
    // pixels. A row font of 10 points gives an age of 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    return small;
}

QRect NotificationsScreen::ageRect(const QRect& row, const QString& age, const QFont& rowFont,
                                   Qt::LayoutDirection direction)
{
    const QFontMetrics metrics(ageFont(rowFont));
    // The 6 extra leave 3 on each side of the text, which paint() centres in this rectangle.
    const int width = metrics.horizontalAdvance(age) + 6;
    QRect rect(0, row.top() + 12, width, metrics.height());
    // QRect::right() is the last pixel inside, left + width - 1. For a row from 0, 400 wide, and
    // an age rectangle of 50, the left edge is 399 - 12 - 50 = 337, or 12 right to left.
    rect.moveLeft(direction == Qt::RightToLeft ? row.left() + 12 : row.right() - 12 - width);
    return rect;
}

// The language is copied from the state here and used for the panel's texts, its direction and the
// model, so an open panel keeps the language it was opened in.
NotificationsScreen::NotificationsScreen(AppState& state, QString category, QWidget* parent)
    : QWidget(parent), m_category(std::move(category)), m_language(state.language())
{
    setObjectName(QStringLiteral("NotificationsScreen"));
    setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("notifications.title")));
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    setPalette(QPalette(Qt::white));
    setAutoFillBackground(true);
    // A plain widget paints the background its style sheet gives it only
    // when asked to; the style sheet also turns the palette's fill off, so
    // without this the panel's body would show what lies behind it.
    setAttribute(Qt::WA_StyledBackground);
    // The selector names the panel's object name set above, so the background applies to the panel
    // alone and is not passed down to its children. The two names must change together.
    LedgioTheme::setSheet(this, QStringLiteral("QWidget#NotificationsScreen { background: @card; }"));
    m_model = new NotificationListModel(m_language, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header is painted white, so that nothing behind the panel shows
    // around its title and "Clear all".
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("notificationsHeader"));
    LedgioTheme::setPaletteRoles(header, {{QPalette::Window, ColourRole::Card}});
    header->setAutoFillBackground(true);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 18, 12, 14);
    auto* title = new QLabel(LedgioLocalizations::t(m_language, QStringLiteral("notifications.title")), header);
    title->setObjectName(QStringLiteral("notificationsTitle"));
    QFont big = title->font();
    big.setPointSize(15);
    big.setBold(true);
    title->setFont(big);
    LedgioTheme::setSheet(title, QStringLiteral("color: @text;"));
    headerRow->addWidget(title, 1);
    m_clearAll = new QPushButton(LedgioLocalizations::t(m_language, QStringLiteral("notifications.clearAll")), header);
    m_clearAll->setObjectName(QStringLiteral("clearAll"));
    m_clearAll->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(m_clearAll, QStringLiteral("QPushButton#clearAll { background: transparent; color: @dangerText; padding: 4px 8px; }"));
    // Hidden until showRows() finds rows, so nothing can be cleared while the panel is still
    // loading.
    m_clearAll->hide();
    connect(m_clearAll, &QPushButton::clicked, this, [this] { clearAll(); });
    headerRow->addWidget(m_clearAll);
    column->addWidget(header);

    // The order in which the pages are added gives their indexes: 0 loading, 1 empty, 2 the list.
    // showRows() selects by these numbers, so a new page belongs at the end.
    m_body = new QStackedWidget(this);
    // Loading.
    m_body->addWidget(busyPage(QStringLiteral("notificationsLoading"), m_body));
    // Nothing to show.
    auto* empty = new QWidget(m_body);
    empty->setObjectName(QStringLiteral("notificationsEmpty"));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(24, 24, 24, 24);
    emptyLayout->addStretch();
    auto* bell = new QLabel(empty);
    bell->setFixedSize(88, 88);
    bell->setAlignment(Qt::AlignCenter);
    bell->setPixmap(GlyphIcon::make(QStringLiteral("🔕"), LedgioTheme::colour(ColourRole::Primary)).pixmap(40, 40));
    // A radius of 44, half of the fixed 88, makes the square label a circle.
    bell->setStyleSheet(QStringLiteral("background: rgba(0,137,123,26); border-radius: 44px;"));
    emptyLayout->addWidget(bell, 0, Qt::AlignHCenter);
    auto* emptyTitle = new QLabel(LedgioLocalizations::t(m_language, QStringLiteral("notifications.empty")), empty);
    emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    QFont heading = emptyTitle->font();
    heading.setPointSize(13);
    heading.setBold(true);
    emptyTitle->setFont(heading);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle);
    auto* emptyDesc = new QLabel(LedgioLocalizations::t(m_language, QStringLiteral("notifications.emptyDesc")), empty);
    emptyDesc->setObjectName(QStringLiteral("emptyDesc"));
    emptyDesc->setWordWrap(true);
    emptyDesc->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(emptyDesc, QStringLiteral("color: @mutedText;"));
    emptyLayout->addWidget(emptyDesc);
    emptyLayout->addStretch();
    m_body->addWidget(empty);
    // The list, at most 720 wide, centred.
    auto* listPage = new QWidget(m_body);
    auto* listRow = new QHBoxLayout(listPage);
    listRow->setContentsMargins(0, 0, 0, 0);
    m_list = new QListView(listPage);
    m_list->setObjectName(QStringLiteral("notificationsList"));
    m_list->setModel(m_model);
    // The view does not take ownership of its delegate; the parent given here is what deletes it.
    m_list->setItemDelegate(new NotificationDelegate(m_list));
    m_list->setMaximumWidth(720);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    // Lets the view measure one row for all of them. It holds only while sizeHint() gives every
    // row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("notifications.title")));
    listRow->addStretch();
    // The factor of 100 gives the list the width first; what is left past its 720 goes to the two
    // stretches. A page 1000 wide leaves 140 on each side.
    listRow->addWidget(m_list, 100);
    listRow->addStretch();
    m_body->addWidget(listPage);
    column->addWidget(m_body, 1);

    m_body->setCurrentIndex(0);
    // Last on purpose: the coroutine runs at once, up to its first real wait, and if it never has
    // to wait it reaches showRows() inside this constructor. The model, the button and the stack
    // must exist by then.
    load(QPointer<NotificationsScreen>(this), m_category);
}

// Static, with its arguments by value, so that the coroutine keeps its own copies and reaches the
// panel only through the QPointer, which turns null when the panel is deleted.
QCoro::Task<> NotificationsScreen::load(QPointer<NotificationsScreen> screen, QString category)
{
    RecordList rows;
    try {
        NotificationStore& store = NotificationStore::instance();
        // Read before markAllRead(), so the rows keep the unread state they had when the panel was
        // opened and the delegate can still highlight them. The other way round they would come
        // back already read.
        rows = co_await store.load(category);
        co_await store.markAllRead(category);
        // Counted after the marking, so that the notifications just read are left out. It is asked
        // for without a category, unlike the two calls before it.
        const int unread = co_await store.unreadCount();
        // Set before the panel is looked at, so the shared count is brought up to date even when
        // the panel was closed meanwhile.
        LedgioNotificationService::unreadCount().setValue(unread);
    } catch (...) {
        co_return;  // the progress indicator stays
    }
    if (!screen)
        co_return;
    // The rows go in before showRows(), which decides between the empty page and the list by the
    // model's row count.
    screen->m_model->setRows(std::move(rows));
    screen->m_loading = false;
    screen->showRows();
}

void NotificationsScreen::showRows()
{
    const bool empty = m_model->rowCount() == 0;
    m_clearAll->setVisible(!empty);
    m_body->setCurrentIndex(empty ? 1 : 2);
}

// Waits twice, for the answer and for the store, and the panel may be gone after either. Gone
// after the answer, nothing is deleted and the result is false; gone after the store, the deletion
// is done and the result is true.
QCoro::Task<bool> NotificationsScreen::clearAll()
{
    QPointer<NotificationsScreen> self(this);
    const QString language = m_language;
    // The builder captures only a copy of the language, so the sheet's content does not depend on
    // the panel.
    const std::optional<bool> answer = co_await showAdaptiveSheet<bool>(this, [language](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("confirmClearDialog"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(24, 16, 24, 20);
        column->setSpacing(18);
        auto* question =
                new QLabel(LedgioLocalizations::t(language, QStringLiteral("notifications.confirmClear")), content);
        QFont bold = question->font();
        bold.setBold(true);
        bold.setPointSize(13);
        question->setFont(bold);
        question->setWordWrap(true);
        column->addWidget(question);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* cancel =
                new QPushButton(LedgioLocalizations::t(language, QStringLiteral("notifications.cancel")), content);
        cancel->setObjectName(QStringLiteral("confirmCancel"));
        LedgioTheme::setSheet(cancel, QStringLiteral("QPushButton { background: transparent; color: @inkSoft; }"));
        auto* yes = new QPushButton(LedgioLocalizations::t(language, QStringLiteral("notifications.yes")), content);
        yes->setObjectName(QStringLiteral("confirmYes"));
        LedgioTheme::setSheet(yes, QStringLiteral("QPushButton { background: @danger; color: white; }"));
        // The route closes with a bool, which becomes the answer awaited above. With `content` as
        // the context, the connection ends when the sheet's content is deleted.
        QObject::connect(cancel, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content, QVariant(false)); });
        QObject::connect(yes, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content, QVariant(true)); });
        buttons->addWidget(cancel);
        buttons->addWidget(yes);
        column->addLayout(buttons);
        content->setMinimumWidth(340);
        return content;
    });
    // A sheet closed without an answer counts as Cancel. The panel is tested here too, before
    // m_category is read from it.
    if (!answer.value_or(false) || !self)
        co_return false;
    // A copy in the coroutine's own frame, as the panel and its member may be deleted while the
    // store is working.
    const QString category = m_category;
    co_await NotificationStore::instance().clearAll(category);
    if (!self)
        co_return true;
    // Emptied only after the store has finished, so if the deletion throws the rows stay in view.
    // showRows() then finds no rows, turns to the empty page and hides the button.
    m_model->clear();
    showRows();
    co_return true;
}

}  // namespace ledgio
