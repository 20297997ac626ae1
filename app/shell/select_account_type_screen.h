#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace ledgio {

class AppState;
class SelectableCard;

// After the login: the owner's account type, with the institution type for
// an institution; then the home window.
class SelectAccountTypeScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SelectAccountTypeScreen(AppState& state, QWidget* parent = nullptr);

    const QString& selected() const { return m_selected; }

private:
    void select(const QString& type);
    void applyTexts();
    QCoro::Task<> continueWith();

    AppState& m_state;
    QString m_selected;
    bool m_busy = false;
    QList<SelectableCard*> m_cards;
    QLabel* m_title;
    QLabel* m_subtitle;
    QPushButton* m_continue;
};

}  // namespace ledgio
