#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace ledgio {

// Where the user is on a page that builds its rows again after a change: how
// far each of its scroll areas is scrolled, and which control has the
// keyboard, known by its object name and by how many controls of that name
// come before it on the page (the paid toggle of the third row). Taken before
// the change, given back once the page shows its new rows: the same scroll
// positions, and the keyboard on the same control, or on the nearest one of
// that name when its row is gone. Controls on their way out of the page
// (hidden, or taken out of it) are not counted.
class KeptPlace
{
public:
    // The place on `page` now; it keeps no control when the keyboard is
    // elsewhere or on a control without a name.
    static KeptPlace of(const QWidget* page);

    bool keepsControl() const { return !m_control.name.isEmpty(); }
    // The control of `page` (outside `skip`) that stands where the kept one
    // stood, or the nearest one of its name; null when the page has none
    // that takes the keyboard.
    QWidget* control(const QWidget* page, const QWidget* skip = nullptr) const;
    // Scrolls the page's areas back to where they were and gives the
    // keyboard back to control(), when it kept one.
    void restore(QWidget* page) const;
    // Gives the keyboard to `control`, shown at once when its row was just
    // built and waits for its layout to show it.
    static bool giveKeyboard(QWidget* control, const QWidget* page);

private:
    struct Spot
    {
        QString name;
        int rank = -1;
    };
    struct Scrolled
    {
        Spot area;
        int value = 0;
    };

    Spot m_control;
    QList<Scrolled> m_scrolled;
};

}  // namespace ledgio
