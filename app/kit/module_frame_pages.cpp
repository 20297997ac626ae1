#include "kit/module_frame_pages.h"

#include <QApplication>
#include <QFrame>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace ledgio {

namespace {

QWidget* loadingPage(const QString& name, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* progress = new QProgressBar(page);
    progress->setObjectName(name);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    column->addStretch();
    column->addWidget(progress, 0, Qt::AlignCenter);
    column->addStretch();
    return page;
}

}  // namespace

ModuleFramePages ModuleFramePages::build(QWidget* frame, const QString& loadingName, const QString& homeName)
{
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    ModuleFramePages made;
    made.pages = new QStackedWidget(frame);
    layout->addWidget(made.pages);
    made.pages->addWidget(loadingPage(loadingName, made.pages));
    made.home = new QScrollArea(made.pages);
    made.home->setObjectName(homeName);
    made.home->setWidgetResizable(true);
    made.home->setFrameShape(QFrame::NoFrame);
    made.pages->addWidget(made.home);
    return made;
}

void ModuleFramePages::showHome(QWidget* content) const
{
    QWidget* focused = QApplication::focusWidget();
    QWidget* shown = home->widget();
    const bool hadFocus = shown && focused && shown->isAncestorOf(focused);
    const QString focusedName = hadFocus ? focused->objectName() : QString();
    const QString focusedLabel = hadFocus ? focused->accessibleName() : QString();
    QWidget* old = home->takeWidget();
    home->setWidget(content);
    if (old)
        old->deleteLater();
    pages->setCurrentWidget(home);
    if (!hadFocus)
        return;
    QWidget* again = home;
    for (QWidget* child : content->findChildren<QWidget*>()) {
        if (child->objectName() == focusedName && child->accessibleName() == focusedLabel &&
            child->focusPolicy() != Qt::NoFocus) {
            again = child;
            break;
        }
    }
    again->setFocus(Qt::OtherFocusReason);
}

}  // namespace ledgio
