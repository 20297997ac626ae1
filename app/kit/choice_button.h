#pragma once

#include <QPushButton>

class QButtonGroup;

namespace ledgio {

// Every switch, chip, tab and sidebar item of the application: a checkable
// button whose screen acts on its checked state (`toggled`) or on `clicked`,
// never on mouse events. A click, Space, Return and a screen reader's press
// or toggle all go through `click()`, so each does what the others do: the
// reader's toggle of a chip of an exclusive group chooses it (and emits
// `clicked` and the group's `idClicked`), never unchecks the chosen one.
//
// A switch that must ask something before it turns (a password, say) is
// made with `setAsksFirst(true)`: a press leaves it as it is and emits
// `asked(wanted)`; the screen sets it with `setChecked` once the answer is
// given and stored, and leaves it when the question was cancelled.
//
// The look comes from the kind: chips and tabs take the owner's style sheet
// (QPushButton rules apply), a sidebar item is usually drawn by a subclass,
// and a switch draws its track and knob before its title.
class ChoiceButton : public QPushButton
{
    Q_OBJECT

public:
    enum class Kind { Chip, Tab, SidebarItem, Switch };

    explicit ChoiceButton(const QString& text, QWidget* parent = nullptr, Kind kind = Kind::Chip);
    explicit ChoiceButton(QWidget* parent = nullptr, Kind kind = Kind::Chip);

    Kind kind() const { return m_kind; }

    void setAsksFirst(bool asks) { m_asksFirst = asks; }
    bool asksFirst() const { return m_asksFirst; }

    // An exclusive group owned by `parent`: exactly one of its buttons stays
    // checked once one is, and a press on the checked one keeps it.
    static QButtonGroup* exclusiveGroup(QObject* parent);

    // Whether `button` belongs to an exclusive group (a reader hears it as
    // one of a single choice).
    static bool inExclusiveGroup(const QAbstractButton* button);

Q_SIGNALS:
    // A switch that asks first was pressed: `wanted` is the state asked for.
    void asked(bool wanted);

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUp();
    void drawSwitch();

    Kind m_kind = Kind::Chip;
    bool m_asksFirst = false;
    bool m_wanted = false;
};

}  // namespace ledgio
