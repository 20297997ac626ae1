#include "kit/desktop_layout.h"

#include "core/detached.h"
#include "kit/desktop_window_close_button.h"
#include "kit/fitting_scroll_area.h"
#include "kit/page_title_bar.h"
#include "kit/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>


namespace ledgio {

namespace {

// A point on the vertical scale where -1 is the top and 1 the bottom.
int alignedTop(int area, int height, double alignment)
{
    return qRound((area - height) / 2.0 * (1.0 + alignment));
}

// The pieces keep their light colours in the dark theme too.
void useLightColours(QWidget* widget)
{
    widget->setPalette(LedgioTheme::light().palette);
}

QFrame* whiteCard(const char* name, int radius, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QString::fromLatin1(name));
    useLightColours(card);
    card->setAutoFillBackground(true);
    LedgioTheme::setSheet(card, QStringLiteral("QFrame#%1 { background: @card; border-radius: %2px; }")
                            .arg(QString::fromLatin1(name))
                            .arg(radius));
    return card;
}

// Whether `widget` lies in a route drawn see-through.
bool insideSeeThroughRoute(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* route = qobject_cast<const RouteFrame*>(w); route && route->style().opacity < 1.0)
            return true;
    }
    return false;
}

class TitleBar : public QWidget
{
public:
    explicit TitleBar(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("popupTitleBar"));
        setFixedHeight(DesktopLayout::kTitleBarHeight);
        // The close button stays at the left end in right-to-left layout too.
        setLayoutDirection(Qt::LeftToRight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->addWidget(new DesktopWindowCloseButton(this), 0, Qt::AlignVCenter);
        row->addStretch();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), LedgioTheme::colour(ColourRole::Card));
        painter.setPen(LedgioTheme::colour(ColourRole::Divider));
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }
};

}  // namespace

QSize DesktopLayout::modulePopupSize(const QSize& window)
{
    return {qMax(0, qMin(window.width() - 96, 880)), qMax(0, qMin(window.height() - 64, 760))};
}

QSize DesktopLayout::sheetMaxSize(const QSize& window)
{
    return {qMax(0, qMin(window.width() - 64, 560)), qMax(0, window.height() - 100)};
}

QWidget* DesktopLayout::popupTitleBar(QWidget* parent)
{
    return new TitleBar(parent);
}

QCoro::Task<Navigator::Result> DesktopLayout::showModulePopup(QWidget* context, QWidget* screen)
{
    Navigator* root = Navigator::rootOf(context);
    QWidget* window = root->host();
    QFrame* card = whiteCard("modulePopupCard", 16, nullptr);
    card->setLayoutDirection(context->layoutDirection());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(popupTitleBar(card));
    auto* body = new QWidget(card);
    body->setObjectName(QStringLiteral("modulePopupBody"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(screen);
    column->addWidget(body, 1);
    Navigator::attach(body);

    RouteFrame::Style style;
    style.barrier = QColor(0, 0, 0, 128);
    style.barrierDismissible = false;
    style.closesOnEscape = true;
    style.transition = RouteFrame::Transition::FadeScale;
    style.durationMs = 180;
    style.scaleFrom = 0.97;
    style.opacity = 0.93;
    style.opaqueBody = true;
    style.cornerRadius = 16;
    style.shadow = 24;
    auto* route = new RouteFrame(card, style, [](const QSize& area) {
        const QSize size = modulePopupSize(area);
        return QRect(QPoint((area.width() - size.width()) / 2, alignedTop(area.height(), size.height(), -0.18)), size);
    }, window);
    route->setObjectName(QStringLiteral("modulePopup"));
    // The popup takes the focus while it opens: a screen reader names it by its module.
    route->setAccessibleName(screen->accessibleName());
    route->setLayoutDirection(context->layoutDirection());
    // The module edits what its opener lent it: it closes when the opener goes.
    Navigator::closeWith(route, context);
    co_return co_await root->pushRoute(route);
}

QCoro::Task<Navigator::Result> DesktopLayout::showPage(QWidget* context, QWidget* screen, QString backText)
{
    Navigator* navigator = Navigator::of(context);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("modulePage"));
    page->setLayoutDirection(context->layoutDirection());
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto goBack = [page] { detached(Navigator::dismissRoute(page)); };
    // A screen with a header of its own shows the way back in it: one
    // header row; this bar shows it for a screen without one.
    auto* bar = new PageTitleBar(QString(), goBack, backText, page);
    bar->setObjectName(QStringLiteral("pageBackBar"));
    column->addWidget(bar);
    PageTitleBar::offerBack(page, goBack, backText, bar);
    column->addWidget(screen, 1);
    // What the module opens goes away with the page.
    Navigator* inner = Navigator::attach(page);
    auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), page, nullptr, nullptr,
                               Qt::WidgetWithChildrenShortcut);
    QObject::connect(back, &QShortcut::activated, page, [page, inner] {
        // A sheet open inside the page is closed first, by its own keys.
        if (inner->depth() == 0)
            detached(Navigator::dismissRoute(page));
    });

    RouteFrame::Style style;
    style.closesOnEscape = true;
    auto* route = new RouteFrame(page, style, [](const QSize& area) { return QRect(QPoint(), area); },
                                 navigator->host());
    route->setObjectName(QStringLiteral("modulePageRoute"));
    // The page takes focus on the screen's behalf: named as the screen is.
    route->setAccessibleName(screen->accessibleName());
    Navigator::closeWith(route, context);
    co_return co_await navigator->pushRoute(route);
}

QCoro::Task<Navigator::Result> DesktopLayout::showSidePanel(QWidget* context, QWidget* screen)
{
    Navigator* root = Navigator::rootOf(context);
    QWidget* window = root->host();
    const Qt::LayoutDirection direction = context->layoutDirection();
    screen->setAutoFillBackground(true);
    // The panel closes by its own button too, as every popup does, besides
    // a click beside it and Escape.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("sidePanelBody"));
    panel->setAutoFillBackground(true);
    panel->setLayoutDirection(direction);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(popupTitleBar(panel));
    column->addWidget(screen, 1);
    RouteFrame::Style style;
    style.barrier = QColor(0, 0, 0, 115);
    style.barrierDismissible = true;
    style.transition = RouteFrame::Transition::SlideFromEnd;
    style.durationMs = 220;
    // The end edge: the left one in right-to-left layout. The panel follows
    // the window when the language changes under it.
    const QPointer<QWidget> follow(window);
    auto* route = new RouteFrame(panel, style, [follow, direction](const QSize& area) {
        const Qt::LayoutDirection now = follow ? follow->layoutDirection() : direction;
        const int x = now == Qt::RightToLeft ? 0 : area.width() - kSidePanelWidth;
        return QRect(x, 0, kSidePanelWidth, area.height());
    }, window);
    route->setObjectName(QStringLiteral("sidePanel"));
    // The panel takes focus on the screen's behalf: named as the screen is.
    route->setAccessibleName(screen->accessibleName());
    Navigator::closeWith(route, context);
    co_return co_await root->pushRoute(route);
}

namespace detail {

QCoro::Task<Navigator::Result> openAdaptiveSheet(QWidget* context, std::function<QWidget*(QWidget*)> builder)
{
    Navigator* navigator = Navigator::of(context);
    QWidget* host = navigator->host();
    QPointer<QWidget> window = context->window();
    QFrame* card = whiteCard("adaptiveSheetCard", 20, nullptr);
    card->setLayoutDirection(context->layoutDirection());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(DesktopLayout::popupTitleBar(card));
    QString name;
    if (QWidget* content = builder ? builder(card) : nullptr) {
        // What does not fit the window scrolls; a sheet that scrolls its own
        // part (and keeps its buttons in sight) says so.
        if (content->property("scrollsItself").toBool())
            column->addWidget(content, 1);
        else
            column->addWidget(new FittingScrollArea(content, card), 1);
        // A screen reader names the sheet as the sheet names itself: its
        // own name, else its heading (the first text it shows).
        name = content->accessibleName();
        for (const QLabel* label : content->findChildren<QLabel*>()) {
            if (!name.isEmpty())
                break;
            name = label->text().trimmed();
        }
    }

    RouteFrame::Style style;
    style.barrier = QColor(0, 0, 0, 115);
    style.barrierDismissible = false;
    style.closesOnEscape = true;
    style.transition = RouteFrame::Transition::FadeScale;
    style.durationMs = 160;
    style.scaleFrom = 0.96;
    // See-through once: a sheet over a see-through card is drawn solid
    // within it, and both have a solid body under them.
    style.opacity = insideSeeThroughRoute(host) ? 1.0 : 0.93;
    style.opaqueBody = true;
    style.cornerRadius = 20;
    style.shadow = 16;
    QPointer<QFrame> cardGuard(card);
    const auto centred = [cardGuard, window](const QSize& area) {
        const QSize windowSize = window ? window->size() : area;
        const QSize limit = DesktopLayout::sheetMaxSize(windowSize).boundedTo(area);
        QSize size = cardGuard ? cardGuard->sizeHint() : QSize();
        size = size.expandedTo(cardGuard ? cardGuard->minimumSizeHint() : QSize()).boundedTo(limit);
        return QRect(QPoint((area.width() - size.width()) / 2, alignedTop(area.height(), size.height(), -0.2)), size);
    };
    // A sheet that grows once shown keeps Save under the pointer.
    style.holdsItsPlace = true;
    auto* route = new RouteFrame(card, style, centred, host);
    route->setObjectName(QStringLiteral("adaptiveSheet"));
    route->setAccessibleName(name);
    route->setLayoutDirection(context->layoutDirection());
    Navigator::closeWith(route, context);
    co_return co_await navigator->pushRoute(route);
}

}  // namespace detail

QWidget* desktopToolbarBody(QWidget* body, const QList<DesktopToolAction>& actions, QWidget* parent)
{
    if (actions.isEmpty()) {
        if (parent)
            body->setParent(parent);
        return body;
    }
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("desktopToolbarBody"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new DesktopVerticalToolbar(actions, row));
    layout->addWidget(body, 1);
    return row;
}

}  // namespace ledgio
