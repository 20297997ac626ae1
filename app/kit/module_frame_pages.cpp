/*
 * Fills a frame with a stack of two pages, a busy page and a scroll area for the home content. The
 * busy page shows until showHome() puts content into the area and turns the stack to it. Later
 * calls replace that content and keep the keyboard on the matching control.
 */
#include "kit/module_frame_pages.h"

#include "kit/busy_page.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include <QApplication>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace ledgio {

ModuleFramePages ModuleFramePages::build(QWidget* frame, const QString& loadingName, const QString& homeName)
{
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    ModuleFramePages made;
    made.pages = new QStackedWidget(frame);
    layout->addWidget(made.pages);
    // The first page added to a stack becomes its current one, so loading shows without a further
    // call.
    made.pages->addWidget(busyPage(loadingName, made.pages));
    made.home = new QScrollArea(made.pages);
    made.home->setObjectName(homeName);
    made.home->setWidgetResizable(true);
    made.home->setFrameShape(QFrame::NoFrame);
    made.pages->addWidget(made.home);
    return made;
}

void ModuleFramePages::showHome(QWidget* content) const
{
    // The focus is read before the swap, because taking the old content out loses it.
    QWidget* focused = QApplication::focusWidget();
    QWidget* shown = home->widget();
    const bool hadFocus = shown && focused && shown->isAncestorOf(focused);
    const QString focusedName = hadFocus ? focused->objectName() : QString();
    const QString focusedLabel = hadFocus ? focused->accessibleName() : QString();
    // Taken out first, since setWidget() would delete the old content at once; deleteLater() lets
    // a handler of one of its controls finish.
    QWidget* old = home->takeWidget();
    home->setWidget(content);
    if (old)
        old->deleteLater();
    pages->setCurrentWidget(home);
    if (!hadFocus)
        return;
    // The scroll area itself takes the keyboard when no new control has the same object name and
    // accessible name and accepts focus.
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

ModuleFramePages::Home ModuleFramePages::newHome(const QString& contentName)
{
    Home made;
    // Has no parent until showHome() hands it to the scroll area; until then the caller owns it.
    made.content = new QWidget;
    made.content->setObjectName(contentName);
    made.column = new QVBoxLayout(made.content);
    made.column->setContentsMargins(16, 16, 16, 16);
    made.column->setSpacing(12);
    return made;
}

QLabel* ModuleFramePages::unreadableListsNotice(const QString& text, QWidget* parent)
{
    auto* notice = plainLabel(QString(), parent, QStringLiteral("unreadableLists"));
    wrapWithin(notice);
    notice->setText(text);
    LedgioTheme::setSheet(notice, QStringLiteral("QLabel { background: @errorPanel; color: @errorPanelText; border: 1px solid @danger; "
                                         "border-radius: 8px; padding: 8px; }"));
    // Not in a layout yet: the caller places it.
    return notice;
}

}  // namespace ledgio
