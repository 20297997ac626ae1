/*
 * Paints a round button by hand and turns mouse clicks and keys into one request to close the
 * route around it. Presses end in the clicked signal, which the constructor connects to
 * activate(). Entering and leaving set m_hovered, which helps decide whether the cross is drawn
 * and whether the delayed tooltip may still appear.
 */
#include "kit/desktop_window_close_button.h"
#include "kit/theme.h"

#include "core/detached.h"
#include "kit/navigator.h"
#include "l10n/app_localizations.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace ledgio {

namespace {

// "Close" in the application's language (the default locale follows it).
QString closeText()
{
    // The first two letters pick the language: "ar_EG" gives "ar".
    return LedgioLocalizations::t(QLocale().name().left(2), QStringLiteral("close"));
}

}  // namespace

DesktopWindowCloseButton::DesktopWindowCloseButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("windowCloseButton"));
    setFixedSize(16, 16);
    setFocusPolicy(Qt::TabFocus);
    setText(closeText());
    setAccessibleName(closeText());
    connect(this, &QAbstractButton::clicked, this, &DesktopWindowCloseButton::activate);
    m_tipTimer.setSingleShot(true);
    m_tipTimer.setInterval(600);
    connect(&m_tipTimer, &QTimer::timeout, this, [this] {
        if (m_hovered)
            QToolTip::showText(QCursor::pos(), closeText(), this);
    });
}

void DesktopWindowCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, 0.5 to 15.5, so the 1-pixel pen stays inside the 16-pixel widget and
    // is not clipped.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(LedgioTheme::colour(ColourRole::CloseLightEdge), 1.0));
    painter.setBrush(LedgioTheme::colour(ColourRole::CloseLight));
    painter.drawEllipse(circle);
    // Keyboard focus shows the cross too; nothing else in this painting marks it.
    if (m_hovered || hasFocus()) {
        painter.setPen(QPen(LedgioTheme::colour(ColourRole::CloseLightGlyph), 1.4, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = circle.center();
        const double d = 3.2;
        painter.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
        painter.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
    }
}

void DesktopWindowCloseButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    setCursor(Qt::PointingHandCursor);
    m_tipTimer.start();
    update();
    QAbstractButton::enterEvent(event);
}

void DesktopWindowCloseButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    unsetCursor();
    m_tipTimer.stop();
    QToolTip::hideText();
    update();
    QAbstractButton::leaveEvent(event);
}

void DesktopWindowCloseButton::keyPressEvent(QKeyEvent* event)
{
    // click() emits clicked, so these keys take the same path as the mouse; other keys go to the
    // base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool DesktopWindowCloseButton::event(QEvent* event)
{
    // The tooltip comes from our own 600 ms timer.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QAbstractButton::event(event);
}

void DesktopWindowCloseButton::activate()
{
    // A slot has no caller to await the task, so it is handed to detached().
    detached(Navigator::dismissRoute(this));
}

}  // namespace ledgio
