#pragma once

#include "personal/debt.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QCompleter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace ledgio {

class AppState;
class ChoiceButton;
class DebtsService;

// The page on which one new debt is recorded: owe or lend, the person (one
// of the known ones, offered as the name is typed, or a new name), the amount, the two dates, the reminder
// window, a note and a picture, with a live summary. Save stores the debt
// (and a new person) in one write and closes the page with true; Back
// stores nothing.
class AddDebtScreen : public QWidget
{
    Q_OBJECT

public:
    AddDebtScreen(AppState& state, std::optional<std::string> personId, QWidget* parent = nullptr);

    const QString& type() const { return m_type; }
    const std::optional<std::string>& selectedPersonId() const { return m_personId; }
    const DateTime& startDate() const { return m_startDate; }
    const DateTime& dueDate() const { return m_dueDate; }
    const QString& reminderOffset() const { return m_offset; }
    const std::optional<QString>& attachmentPath() const { return m_attachment; }
    bool loading() const { return m_loading; }
    // What offers the known persons as the name is typed; none when no
    // person is known yet.
    QCompleter* personCompleter() const { return m_completer; }

    void setType(const QString& type);
    void setStartDate(const DateTime& when);
    void setDueDate(const DateTime& when);

Q_SIGNALS:
    void personsLoaded();
    // A save ended without closing the page (refused or failed).
    void saveEnded();
    // A pick of a picture ended.
    void attachEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> loadPersons();
    void buildForm();
    void refresh();
    void refreshAttachment();
    void pickPerson(const Person& person);
    void offerPersons();
    QCoro::Task<> save();
    QCoro::Task<> attach();
    QCoro::Task<> pickDate(bool due);

    AppState& m_state;
    DebtsService& m_service;
    QString m_lang;
    QString m_currency;
    QString m_type = QStringLiteral("owe");
    std::optional<std::string> m_personId;
    DateTime m_startDate;
    DateTime m_dueDate;
    QString m_offset = QStringLiteral("1d");
    std::optional<QString> m_attachment;
    std::vector<Person> m_persons;
    QString m_shownName;  // the chosen person's name the form opened with
    bool m_loading = true;
    bool m_loadStarted = false;
    bool m_saving = false;
    bool m_attaching = false;

    QProgressBar* m_progress = nullptr;
    QWidget* m_form = nullptr;
    QPushButton* m_typeOwe = nullptr;
    QPushButton* m_typeLend = nullptr;
    QCompleter* m_completer = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_startLabel = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_dueButton = nullptr;
    std::vector<ChoiceButton*> m_offsets;
    QPlainTextEdit* m_note = nullptr;
    QVBoxLayout* m_attachBox = nullptr;
    QWidget* m_summary = nullptr;
    QPushButton* m_save = nullptr;
};

}  // namespace ledgio
