/*
 * Puts content on a centred card, pushes that card as a route on the navigator found from the
 * context, and waits for the route's result. confirm() is built on show(): its two buttons close
 * the route with false or true, and the value travels back through the pushed route to the waiting
 * coroutine. A dismissed route carries no value, which confirm() turns into false. addHandle()
 * stands apart and only decorates a column given by its caller.
 */
#include "kit/app_dialog.h"

#include "kit/theme.h"
#include "kit/plain_label.h"
#include "kit/route_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgio {

QCoro::Task<Navigator::Result> AppDialog::show(QWidget* context, QWidget* content)
{
    Navigator* navigator = Navigator::of(context);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("appDialogCard"));
    card->setPalette(LedgioTheme::light().palette);
    card->setAutoFillBackground(true);
    // The selector names this one card, because a plain QFrame rule would also style the frames
    // and labels inside it. It must match the object name set above.
    LedgioTheme::setSheet(card, QStringLiteral("QFrame#appDialogCard { background: @card; border-radius: 16px; }"));
    // The card has no parent yet, so it cannot inherit the reading direction and takes it from the
    // context.
    card->setLayoutDirection(context->layoutDirection());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 16);
    column->addWidget(content);

    RouteFrame::Style style;
    style.barrier = QColor(0, 0, 0, 115);
    style.barrierDismissible = true;
    // No fade: an opacity effect inside a module popup's own one draws the
    // card away from its place.
    style.transition = RouteFrame::Transition::None;
    style.cornerRadius = 16;
    style.shadow = 16;
    QPointer<QFrame> guard(card);
    // The closure is handed to the route and may run after the card is gone, hence the guard and
    // the fallback size of 360 by 160.
    const auto centred = [guard](const QSize& area) {
        QSize size = guard ? guard->sizeHint().expandedTo(guard->minimumSizeHint()) : QSize(360, 160);
        size.setWidth(std::max(size.width(), 360));
        // The upper bound comes last and so wins over the 360 minimum. In an area 1000 by 700, a
        // hint of 300 by 200 becomes 360 by 200 placed at (320, 250); in an area 400 wide, the
        // width drops to 352, which leaves 24 on each side.
        size = size.boundedTo(QSize(std::min(area.width() - 48, 520), area.height() - 48));
        return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
    };
    // A dialog that grows once shown keeps its buttons under the pointer.
    style.holdsItsPlace = true;
    auto* route = new RouteFrame(card, style, centred, navigator->host());
    route->setObjectName(QStringLiteral("appDialog"));
    // The dialog takes focus on its content's behalf: named by it, or by its
    // heading.
    QString name = content->accessibleName();
    // A name set on the content wins; otherwise the label called "dialogTitle" supplies it, and
    // with neither the name stays empty.
    if (name.isEmpty()) {
        if (auto* heading = content->findChild<QLabel*>(QStringLiteral("dialogTitle")))
            name = heading->text();
    }
    route->setAccessibleName(name);
    route->setLayoutDirection(context->layoutDirection());
    // Ties the route to the context before the wait begins, so that a context that goes away ends
    // the dialog with no value.
    Navigator::closeWith(route, context);
    co_return co_await navigator->pushRoute(route);
}

QCoro::Task<bool> AppDialog::confirm(QWidget* context, QString title, QString question, QString cancelText,
                                     QString confirmText, bool destructive)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("confirmDialog"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    if (!title.isEmpty()) {
        auto* heading = plainLabel(title, content, QStringLiteral("dialogTitle"));
        QFont font = heading->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.2);
        heading->setFont(font);
        layout->addWidget(heading);
    }
    // Without a title there is no heading to name the dialog, so the question does it.
    content->setAccessibleName(title.isEmpty() ? question : title);
    auto* text = plainLabel(question, content, QStringLiteral("dialogText"));
    wrapWithin(text);
    // The question can be copied.
    text->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(buttonText(cancelText), content);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* ok = new QPushButton(buttonText(confirmText), content);
    ok->setObjectName(QStringLiteral("confirmButton"));
    if (destructive) {
        LedgioTheme::setSheet(ok, QStringLiteral("QPushButton { background: @danger; color: white; border-radius: 6px;"
                                         " padding: 6px 16px; font-weight: bold; }"));
    }
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // The content is the receiver, so the connection ends with it and the captured pointer is not
    // used after its destruction.
    QObject::connect(cancel, &QPushButton::clicked, content,
                     [content] { Navigator::closeRoute(content, QVariant(false)); });
    QObject::connect(ok, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content, QVariant(true)); });
    // Focus is asked for on cancel, so that a key pressed right after opening leans towards the
    // answer that changes nothing.
    cancel->setFocus();

    const Navigator::Result answer = co_await show(context, content);
    // An absent result must be tested before it is read; it counts as false, the same as cancel.
    co_return answer && answer->toBool();
}

void AppDialog::addHandle(QBoxLayout* column, QWidget* parent)
{
    auto* handle = new QFrame(parent);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    handle->setFixedSize(40, 4);
    LedgioTheme::setSheet(handle, QStringLiteral("background: @borderStrong; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
}

}  // namespace ledgio
