#include "kit/fitting_scroll_area.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollBar>

namespace ledgio {

FittingScrollArea::FittingScrollArea(QWidget* inner, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("sheetScroll"));
    // The keyboard goes to the fields; Tab scrolls the one it reaches into sight.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(inner);
}

QSize FittingScrollArea::sizeHint() const
{
    const QSize inner = widget() ? widget()->sizeHint().expandedTo(widget()->minimumSize()) : QSize();
    return inner + QSize(verticalScrollBar()->sizeHint().width(), 0);
}

QSize FittingScrollArea::minimumSizeHint() const
{
    const QSize inner = widget() ? widget()->minimumSizeHint().expandedTo(widget()->minimumSize()) : QSize();
    return {inner.width() + verticalScrollBar()->sizeHint().width(), qMin(inner.height(), 120)};
}

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // What is shown or hidden inside changes the size the area asks for.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QWidget* addScrollingFields(QWidget* sheet, QBoxLayout* column)
{
    // A sheet holding such a form gives it its whole room rather than
    // scrolling it as a whole.
    sheet->setProperty("scrollsItself", true);
    auto* fields = new QWidget(sheet);
    fields->setObjectName(QStringLiteral("sheetFields"));
    auto* scroll = new FittingScrollArea(fields, sheet);
    scroll->setObjectName(QStringLiteral("sheetFieldsScroll"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea#sheetFieldsScroll, QWidget#sheetFields { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    return fields;
}

}  // namespace ledgio
