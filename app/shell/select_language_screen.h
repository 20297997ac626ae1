#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;

namespace ledgio {

class AppState;
class ChoiceTile;

// The first page of a new user: the interface language. The texts are in
// Arabic and English together, since no language is chosen yet.
class SelectLanguageScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SelectLanguageScreen(AppState& state, QWidget* parent = nullptr);

    const std::optional<QString>& selected() const { return m_selected; }
    // Back from the currency: the page shows again as it first did, with
    // nothing chosen.
    void showAgain();

private:
    void select(const QString& code);
    QCoro::Task<> goNext();

    AppState& m_state;
    std::optional<QString> m_selected;
    QList<ChoiceTile*> m_tiles;
    QPushButton* m_next;
};

}  // namespace ledgio
