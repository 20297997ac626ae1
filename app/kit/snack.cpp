#include "kit/snack.h"

#include "core/record_lists.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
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
        setObjectName(QStringLiteral("appSnack"));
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

void showAppSnack(QWidget* context, const SnackBar& bar)
{
    if (!context)
        return;
    QWidget* window = context->window();
    for (auto* old : window->findChildren<QFrame*>(QStringLiteral("appSnack"), Qt::FindDirectChildrenOnly))
        old->deleteLater();

    auto* frame = new SnackFrame(window);
    const QColor background = bar.background.value_or(QColor(0x32, 0x32, 0x32));
    frame->setStyleSheet(QStringLiteral("QFrame#appSnack { background: %1; border-radius: 12px; }"
                                        "QFrame#appSnack QLabel { color: white; background: transparent; }"
                                        "QFrame#appSnack QPushButton { background: transparent; color: white;"
                                        " font-weight: bold; border: none; }")
                             .arg(background.name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* label = new QLabel(bar.message, frame);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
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
    frame->place();
    frame->show();
    QTimer::singleShot(bar.durationMs, frame, [guard]() {
        if (guard)
            guard->deleteLater();
    });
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
