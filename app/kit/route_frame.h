#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace ledgio {

// One route of a navigator: covers the navigator's whole area, draws the
// backdrop and places its content (a page, a popup card, a panel) in it.
class RouteFrame : public QWidget
{
    Q_OBJECT

public:
    enum class Transition { None, FadeScale, SlideFromEnd };

    struct Style
    {
        QColor barrier = Qt::transparent;  // drawn over what lies below
        bool barrierDismissible = false;   // a click on the backdrop closes the route
        bool closesOnEscape = false;       // Escape closes it too (always when barrierDismissible)
        Transition transition = Transition::None;
        int durationMs = 0;
        double scaleFrom = 1.0;   // FadeScale: the size the content grows from
        double opacity = 1.0;     // the content drawn at this opacity once shown
        int cornerRadius = 0;     // content clipped to rounded corners
        int shadow = 0;           // depth of the shadow around the content
        // A card body in the content's base colour, shaded like the backdrop,
        // is painted under see-through content: the content's own look stays
        // faintly translucent while nothing behind it can be read through.
        // Once shown, such content is drawn solid under a faint layer of that
        // shade, which looks the same: what is drawn again behind it later
        // (a dashboard built anew) never mixes into it.
        bool opaqueBody = false;
        // Once shown, the content keeps its place while it grows or shrinks
        // (a reason appearing under a field, a message above the buttons, a
        // part unfolding): the control last pressed in it, or else its
        // default button (Save), stays where it was, under the pointer, so
        // that the second click of a double click lands where the first did;
        // content with neither keeps its top. It moves only as far as the
        // area's edges ask, and is placed anew in an area of another size.
        bool holdsItsPlace = false;
    };

    // `place` gives the content's rectangle in an area of the given size.
    RouteFrame(QWidget* content, Style style, std::function<QRect(const QSize& area)> place, QWidget* host);

    QWidget* content() const { return m_content; }
    const Style& style() const { return m_style; }
    // The content's rectangle once the opening transition is over.
    QRect targetRect() const;

    // Plays the opening transition.
    void enter();
    // Plays the closing transition, then deletes the frame.
    void leave();
    // Whether it is closing: nothing in it takes the keyboard any more.
    bool leaving() const { return m_leaving; }

    void relayout();

Q_SIGNALS:
    void barrierClicked();
    void escapePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab go round the route's own controls and never reach
    // what lies behind it.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setProgress(double progress);
    // The content as a picture while it fades (see setProgress()).
    void takePicture();
    void dropPicture();
    // Where the content is drawn: its place, or the scaled one of its
    // picture while it fades.
    QRect shownRect() const;
    // Ends the fade in at once: the content is shown as it is.
    void finishEntering();
    // Sends a mouse event the frame took to the control it was meant for.
    void forwardMouse(QMouseEvent* event);
    void applyOpacity(double opacity);
    void applyMask();
    // Whether the frame is drawn as opaque: it is when its content fills it.
    void updateOpaque();
    // The colour under see-through content with a solid body: the body
    // with the backdrop over it.
    QColor bodyShade() const;
    // Keeps the shown content's held control, or its top, where it was
    // (Style::holdsItsPlace); `target` is where the content was just placed.
    void holdPlace(const QRect& target);
    // The control kept in place: the one last pressed, else the default button.
    QWidget* heldControl() const;
    // Whether `widget` is the content's own, not a route's opened in it.
    bool ownsControl(const QWidget* widget) const;
    // The shadow around a card of that size, drawn once for each size and
    // strength: every repaint of the card's surroundings (a field typed
    // into, a dialog closing over it) only copies it.
    const QPixmap& shadowOf(const QSize& card, qreal pixelRatio);

    QPointer<QWidget> m_content;
    Style m_style;
    std::function<QRect(const QSize&)> m_place;
    double m_progress = 1.0;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPixmap m_picture;
    bool m_pictured = false;
    bool m_pictureStale = false;  // the content changed since it was taken
    QPointer<QWidget> m_forwardTo;  // takes the mouse a press on the picture began
    QWidget* m_shade = nullptr;  // the faint layer over solid content
    bool m_leaving = false;
    QVariantAnimation* m_animation = nullptr;
    // Where held content stands in an area of that size, and where its held
    // control was in the frame.
    struct Held
    {
        QSize area;
        int top = -1;
        int left = -1;    // held only while there is a control to hold
        QPointer<QWidget> control;
        QPoint controlAt;
    };
    Held m_held;
    QPointer<QWidget> m_pressed;
    struct Shadow
    {
        QSize card;
        double progress = -1;
        qreal pixelRatio = 0;
        QPixmap picture;
    };
    Shadow m_shadowDrawn;
};

}  // namespace ledgio
