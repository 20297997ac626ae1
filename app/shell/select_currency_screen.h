#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace ledgio {

class AppState;
class ChoiceTile;
class PageTitleBar;

// The currency shown after every amount. Nothing is preselected: until the
// user chooses, the stored currency keeps its value. Back (its button,
// Escape) returns to the language.
class SelectCurrencyScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SelectCurrencyScreen(AppState& state, QWidget* parent = nullptr);

    const std::optional<QString>& selected() const { return m_selected; }

private:
    void select(const QString& code);
    void applyTexts();
    QCoro::Task<> goNext();
    void goBack();

    AppState& m_state;
    std::optional<QString> m_selected;
    QList<ChoiceTile*> m_tiles;
    QLabel* m_title;
    QLabel* m_subtitle;
    QPushButton* m_next;
    PageTitleBar* m_bar;
};

}  // namespace ledgio
