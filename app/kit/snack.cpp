#include "kit/snack.h"

#include "core/record_lists.h"
#include "kit/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace ledgio {

SnackBar SnackBar::coloured(const QString& text, QRgb colour)
{
    SnackBar bar;
    bar.message = text;
    bar.background = QColor(colour);
    return bar;
}

namespace {

constexpr int kMargin = 16;

// Keeps the bar at the bottom of its window when the window is resized.
class SnackFrame : public QFrame
{
public:
    explicit SnackFrame(QWidget* window)
        : QFrame(window)
    {
        window->installEventFilter(this);
    }

    void place()
    {
        QWidget* window = parentWidget();
        const int width = window->width() - 2 * kMargin;
        const int height = sizeHint().height();
        setGeometry(kMargin, window->height() - kMargin - height, width, height);
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return QFrame::eventFilter(watched, event);
    }
};

}  // namespace

namespace {

constexpr char kPlaceProperty[] = "ledgioSnackPlace";

// The place kept for messages by `context` or the nearest screen around it
// that keeps one; none when the bar floats.
QWidget* placeFor(QWidget* context)
{
    for (QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* place = qobject_cast<QWidget*>(widget->property(kPlaceProperty).value<QObject*>()))
            return place;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

}  // namespace

void showAppSnack(QWidget* context, const SnackBar& bar)
{
    if (!context)
        return;
    QWidget* window = context->window();
    // The bars shown before go at once, out of sight and out of reach by name.
    for (auto* old : window->findChildren<QFrame*>(QStringLiteral("appSnack"))) {
        old->setObjectName(QString());
        for (auto* text : old->findChildren<QLabel*>(QStringLiteral("appSnackText")))
            text->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }

    QWidget* place = placeFor(context);
    QFrame* frame = place ? new QFrame(place) : new SnackFrame(window);
    frame->setObjectName(QStringLiteral("appSnack"));
    const QColor background = bar.background.value_or(QColor(0x32, 0x32, 0x32));
    frame->setStyleSheet(QStringLiteral("QFrame#appSnack { background: %1; border-radius: 12px; }"
                                        "QFrame#appSnack QLabel { color: white; background: transparent; }"
                                        "QFrame#appSnack QPushButton { background: transparent; color: white;"
                                        " font-weight: bold; border: none; }")
                             .arg(background.name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(frame);
    // A bar in a screen's own place is slimmer: it takes room from the screen.
    layout->setContentsMargins(16, place ? 8 : 12, 16, place ? 8 : 12);
    auto* label = plainLabel(bar.message, frame);
    wrapWithin(label);
    label->setObjectName(QStringLiteral("appSnackText"));
    layout->addWidget(label, 1);
    QPointer<QFrame> guard(frame);
    if (!bar.actionLabel.isEmpty()) {
        auto* button = new QPushButton(bar.actionLabel, frame);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, frame, [guard, action = bar.action]() {
            if (action)
                action();
            if (guard)
                guard->deleteLater();
        });
    }
    if (place) {
        // The place shows while it holds a bar, in the screen's own layout.
        place->layout()->addWidget(frame);
        QObject::connect(frame, &QObject::destroyed, place, [place] {
            if (place->findChildren<QFrame*>(QStringLiteral("appSnack"), Qt::FindDirectChildrenOnly).isEmpty())
                place->hide();
        });
        frame->show();
        place->show();
    } else {
        static_cast<SnackFrame*>(frame)->place();
        frame->show();
    }
    QTimer::singleShot(bar.durationMs, frame, [guard]() {
        if (guard)
            guard->deleteLater();
    });
}

void keepSnacksIn(QWidget* owner, QWidget* place)
{
    if (!place->layout()) {
        auto* column = new QVBoxLayout(place);
        column->setContentsMargins(0, 0, 0, 0);
    }
    place->setObjectName(place->objectName().isEmpty() ? QStringLiteral("snackPlace") : place->objectName());
    place->hide();
    owner->setProperty(kPlaceProperty, QVariant::fromValue<QObject*>(place));
}

}  // namespace ledgio

namespace ledgio {

QCoro::Task<> showAppSnackWhenSaved(QPointer<QWidget> context, SnackBar bar, std::shared_ptr<ListSaveWatch> writes)
{
    const bool wrote = !writes || co_await writes->settled();
    if (wrote && context)
        showAppSnack(context, bar);
}

}  // namespace ledgio
