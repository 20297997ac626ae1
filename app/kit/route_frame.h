#pragma once

#include <QColor>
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
    };

    // `place` gives the content's rectangle in an area of the given size.
    RouteFrame(QWidget* content, Style style, std::function<QRect(const QSize& area)> place, QWidget* host);

    // `place` with the content's top held where it was first shown while
    // the content grows or shrinks (a message appearing, a part unfolding):
    // what lies above the change, Save among it, stays under the pointer,
    // so the second click of a double click lands where the first did. The
    // content moves up only as far as the area's bottom asks, and is placed
    // anew in an area of another size.
    static std::function<QRect(const QSize& area)> keepingItsTop(std::function<QRect(const QSize& area)> place,
                                                                  QWidget* content);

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
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab go round the route's own controls and never reach
    // what lies behind it.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setProgress(double progress);
    void applyOpacity(double opacity);
    void applyMask();
    // Whether the frame is drawn as opaque: it is when its content fills it.
    void updateOpaque();
    // The colour under see-through content with a solid body: the body
    // with the backdrop over it.
    QColor bodyShade() const;

    QPointer<QWidget> m_content;
    Style m_style;
    std::function<QRect(const QSize&)> m_place;
    double m_progress = 1.0;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QWidget* m_shade = nullptr;  // the faint layer over solid content
    bool m_leaving = false;
    QVariantAnimation* m_animation = nullptr;
};

}  // namespace ledgio
