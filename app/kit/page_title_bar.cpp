#include "kit/page_title_bar.h"

#include "kit/glyph_icon.h"

#include "kit/elided_label.h"
#include "kit/theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace ledgio {

PageTitleBar::PageTitleBar(const QString& title, std::function<void()> onBack, const QString& backText,
                           QWidget* parent)
    : QWidget(parent)
    , m_ink(LedgioTheme::rgb(ColourRole::Primary))
{
    setObjectName(QStringLiteral("pageTitleBar"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 10, 16, 10);
    m_row->setSpacing(10);
    if (onBack)
        addBack(std::move(onBack), backText);
    m_title = new ElidedLabel(title, this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.35);
    m_title->setFont(bold);
    m_row->addWidget(m_title, 1);
}

void PageTitleBar::addBack(std::function<void()> onBack, const QString& backText)
{
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    showBackArrow();
    m_back->setToolTip(backText);
    m_back->setAccessibleName(backText);
    m_back->setAutoRaise(true);
    paintBack();
    connect(m_back, &QToolButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    m_row->insertWidget(0, m_back);
}

namespace {

// What a full page offers its screen's header: the way back, and the bar
// that shows it while no header has taken it.
class BackOffer : public QObject
{
public:
    BackOffer(QWidget* page, std::function<void()> onBack, const QString& backText, QWidget* spare)
        : QObject(page)
        , onBack(std::move(onBack))
        , backText(backText)
        , spare(spare)
    {
        setObjectName(QStringLiteral("pageBackOffer"));
    }

    std::function<void()> onBack;
    QString backText;
    QPointer<QWidget> spare;
    QPointer<PageTitleBar> taker;
};

}  // namespace

void PageTitleBar::offerBack(QWidget* page, std::function<void()> onBack, const QString& backText, QWidget* spare)
{
    new BackOffer(page, std::move(onBack), backText, spare);
}

void PageTitleBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_back)
        takeOfferedBack();
}

void PageTitleBar::takeOfferedBack()
{
    // The nearest page around, unless a route opened inside it lies between.
    QWidget* page = parentWidget();
    BackOffer* offer = nullptr;
    for (; page; page = page->parentWidget()) {
        offer = page->findChild<BackOffer*>(QStringLiteral("pageBackOffer"), Qt::FindDirectChildrenOnly);
        if (offer || page->inherits("ledgio::RouteFrame"))
            break;
    }
    if (!offer)
        return;
    // One header takes it: the first one shown, until it is hidden or gone.
    if (offer->taker && offer->taker != this && offer->taker->isVisibleTo(page))
        return;
    offer->taker = this;
    addBack(offer->onBack, offer->backText);
    m_back->show();
    if (offer->spare) {
        // A page that builds its header once its data is read had the
        // keyboard on the spare bar's way back: it stays on the way back,
        // where Tab goes on from through the page.
        const QWidget* focus = QApplication::focusWidget();
        if (focus && offer->spare->isAncestorOf(focus))
            m_back->setFocus(Qt::OtherFocusReason);
        offer->spare->hide();
    }
    // The way back comes first on the page, as it reads.
    QWidget* first = nullptr;
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (w != m_back && page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page)) {
            first = w;
            break;
        }
    }
    // Placed after the control that comes before the first one: Qt orders
    // only controls that take the keyboard.
    QWidget* before = first ? first->previousInFocusChain() : nullptr;
    while (before && before != first && before != m_back && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
    if (before && before != first && before != m_back)
        QWidget::setTabOrder(before, m_back);
}

void PageTitleBar::paintBack()
{
    // A clear way back on every page: the arrow in the bar's ink, large enough to find.
    m_back->setStyleSheet(QStringLiteral("QToolButton#backButton { color: %1; padding: 2px 10px; }").arg(m_ink.name()));
    showBackArrow();
}

void PageTitleBar::setInk(const QColor& ink)
{
    m_ink = ink;
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink.name()));
    if (m_back)
        paintBack();
}

QString PageTitleBar::backArrow() const
{
    return layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←");
}

void PageTitleBar::showBackArrow()
{
    // Drawn, not written: the bundled fonts have no arrows. It points to the
    // start of the line, right in Arabic.
    if (!m_back)
        return;
    m_back->setIcon(GlyphIcon::make(backArrow(), m_ink));
    m_back->setIconSize(QSize(22, 22));
}

void PageTitleBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        showBackArrow();
}

void PageTitleBar::setBackText(const QString& backText)
{
    if (!m_back)
        return;
    m_back->setToolTip(backText);
    m_back->setAccessibleName(backText);
}

void PageTitleBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString PageTitleBar::title() const
{
    return m_title->text();
}

void PageTitleBar::addTrailing(QWidget* widget)
{
    widget->setParent(this);
    m_row->addWidget(widget);
}

void PageTitleBar::addAfterTitle(QWidget* widget)
{
    widget->setParent(this);
    const int at = m_row->indexOf(m_title) + 1;
    if (m_row->stretch(at - 1) != 0) {
        // The room the title leaves goes after its marks.
        m_row->setStretch(at - 1, 0);
        m_row->insertStretch(at, 1);
    }
    int marks = at;
    while (marks < m_row->count() && m_row->itemAt(marks)->widget())
        ++marks;
    m_row->insertWidget(marks, widget, 0, Qt::AlignVCenter);
}

QPushButton* PageTitleBar::addAddButton(const QString& text, const QString& objectName)
{
    auto* button = new QPushButton(QStringLiteral("+ ") + text);
    button->setObjectName(objectName);
    addTrailing(button);
    return button;
}

}  // namespace ledgio
