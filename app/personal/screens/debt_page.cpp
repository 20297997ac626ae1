/*
 * Frames a bare content widget as a page of its own: a title bar on top, the content filling the
 * rest, and a layout that runs right to left for Arabic. The placeholder page goes through the
 * same frame.
 */
#include "personal/screens/debt_page.h"

#include "core/app_state.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/placeholder_page.h"
#include "l10n/app_localizations.h"
#include "personal/debt_format.h"

#include <QPointer>
#include <QVBoxLayout>

namespace ledgio {

QWidget* DebtPage::wrap(QWidget* content, const QString& title, const QString& lang, PageTitleBar** titleBar)
{
    auto* page = new QWidget;
    page->setObjectName(content->objectName() + QStringLiteral("Page"));
    page->setLayoutDirection(lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The back callback holds a guarded pointer, so a press that arrives after the page is
    // destroyed does nothing.
    QPointer<QWidget> guard(page);
    auto* bar = new PageTitleBar(
        title, [guard] {
            if (guard)
                Navigator::closeRoute(guard);
        },
        dtr(lang, QStringLiteral("back")), page);
    column->addWidget(bar);
    // The content now belongs to the page, while the page itself is returned without a parent.
    content->setParent(page);
    column->addWidget(content, 1);
    if (titleBar)
        *titleBar = bar;
    return page;
}

QWidget* DebtPage::placeholder(const QString& screenName, const QString& titleKey, AppState& state)
{
    auto* content = new PlaceholderPage(screenName, titleKey, state);
    return wrap(content, LedgioLocalizations::t(state.language(), titleKey), state.language());
}

}  // namespace ledgio
