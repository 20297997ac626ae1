#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace ledgio {

class AppState;
class PageTitleBar;
class SelectableCard;

// The full-window page on which the owner picks the institution's type. It
// closes its route with the chosen key ("commercial", "services", "both"),
// or with nothing when the owner goes back (its back button, Escape); it
// stores nothing itself.
class SelectInstitutionTypeScreen : public QWidget
{
    Q_OBJECT

public:
    SelectInstitutionTypeScreen(AppState& state, std::optional<QString> initial, QWidget* parent = nullptr);

    const std::optional<QString>& selected() const { return m_selected; }

private:
    void select(const QString& key);
    void applyTexts();

    AppState& m_state;
    std::optional<QString> m_selected;
    QList<SelectableCard*> m_cards;
    PageTitleBar* m_bar;
    QLabel* m_heading;
    QLabel* m_note;
    QPushButton* m_continue;
};

}  // namespace ledgio
