#pragma once

#include <QString>
#include <QWidget>

namespace ledgio {

class AppState;
class PageTitleBar;

// A full page of the debts book: a title bar whose back button closes the
// page, and the content under it.
class DebtPage
{
public:
    // The page around `content`; the back button closes it with no result.
    static QWidget* wrap(QWidget* content, const QString& title, const QString& lang, PageTitleBar** titleBar = nullptr);
    // A page that stands for a screen that is not built yet, titled by
    // the text of `titleKey` ("debts.add_debt").
    static QWidget* placeholder(const QString& screenName, const QString& titleKey, AppState& state);
};

}  // namespace ledgio
