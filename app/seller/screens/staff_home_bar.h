#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace ledgio {

class AppState;

// The strip at the top of a staff home: who is signed in, and the sign-out.
// Signing out asks nothing, pushes nothing and erases nothing: the owner's
// data stays on the computer for the next sign-in. The root screen then
// shows the language screen in place of every page.
class StaffHomeBar : public QWidget
{
    Q_OBJECT

public:
    StaffHomeBar(AppState& state, const QString& roleText, QWidget* parent = nullptr);

    // Shows one bold title, cut with an ellipsis when the bar is too narrow,
    // in place of the signed-in name and role, beside the emblem's glyph.
    void setTitle(const QString& title, const QString& emblem);
    QString title() const { return m_title; }
    // Signing out first asks this question; Cancel keeps the session.
    void setSignOutQuestion(const QString& question, const QString& cancelText);
    // Ends the staff session; `button` stays disabled while it ends and works
    // again if the home is still shown afterwards.
    static QCoro::Task<> endSession(AppState& state, QPointer<QPushButton> button);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> signOut();
    void elideTitle();

    AppState& m_state;
    QLabel* m_emblem = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_role = nullptr;
    QPushButton* m_signOut = nullptr;
    QString m_title;
    QString m_question;
    QString m_cancelText;
};

}  // namespace ledgio
