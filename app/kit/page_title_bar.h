#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace ledgio {

// The header of a module page: an optional back button, the title (plain
// text, cut with an ellipsis) and buttons at the end.
class PageTitleBar : public QWidget
{
    Q_OBJECT

public:
    // With `onBack`, a back button named by `backText` comes first.
    PageTitleBar(const QString& title, std::function<void()> onBack, const QString& backText,
                 QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // The back button's name, for a page that takes a new language.
    void setBackText(const QString& backText);
    // The arrow and the title in `ink`, for a bar laid over a dark ground
    // (white over the brand's gradient); the brand colour otherwise.
    void setInk(const QColor& ink);
    QString title() const;
    void addTrailing(QWidget* widget);
    // A small mark (a count, a state) right after the title, where it is read
    // with it; the title keeps its own width and the buttons stay at the end.
    void addAfterTitle(QWidget* widget);
    // A "+ text" button at the end, named `objectName`.
    QPushButton* addAddButton(const QString& text, const QString& objectName);
    QToolButton* backButton() const { return m_back; }
    // The arrow the way back shows: towards the start of the line.
    QString backArrow() const;

    // A full page offers the way back to the screen it shows, so that the
    // page has one header: the screen's own title bar that shows first in
    // `page` (not one of a route opened inside it) takes a back button at
    // its start that calls `onBack`, and `spare`, the page's bar for a
    // screen with no header of its own, hides. A header built again later
    // (a page that rebuilds its body) takes the back again.
    static void offerBack(QWidget* page, std::function<void()> onBack, const QString& backText, QWidget* spare);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showBackArrow();
    void paintBack();
    void addBack(std::function<void()> onBack, const QString& backText);
    void takeOfferedBack();

    QHBoxLayout* m_row = nullptr;
    QToolButton* m_back = nullptr;
    class ElidedLabel* m_title = nullptr;
    QColor m_ink;
};

}  // namespace ledgio
