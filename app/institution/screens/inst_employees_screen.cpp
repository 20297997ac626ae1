/*
 * Lists the employees under three summary cards and carries out adding, editing, deleting and
 * opening them. The model supplies both the rows and the card figures, and refresh() reloads it
 * before reading either. Each action turns a list position into an employee id before it opens a
 * sheet, a dialog or a page, because the list may change while that is open. Added, edited and
 * deleted employees go into the shared lists first and then through commit(), while the detail
 * page saves its own entries and reports back through changed().
 */
#include "institution/screens/inst_employees_screen.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/employee_list_model.h"
#include "institution/employee_payroll.h"
#include "institution/inst_data_manager.h"
#include "institution/screens/employee_sheet.h"
#include "institution/screens/framed_row_delegate.h"
#include "institution/screens/inst_employee_detail_screen.h"
#include "institution/screens/inst_screen_kit.h"
#include "institution/screens/list_save.h"
#include "kit/confirm_delete_dialog.h"
#include "kit/desktop_layout.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/record_table_view.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ledgio {

namespace {

QString word()
{
    return QString::fromLatin1(InstitutionDataManager::kEmployees);
}

}  // namespace

InstEmployeesScreen::InstEmployeesScreen(RecordLists& lists, QString language, QString currency,
                                         std::function<void()> onChanged, QWidget* parent)
    : InstListScreen(lists, word(), std::move(language), std::move(currency), std::move(onChanged), parent)
{
    QVBoxLayout* content = buildFrame(QStringLiteral("instEmployeesScreen"), "employees", "add_employee",
                                      QStringLiteral("addEmployeeButton"),
                                      [this] { showAdd(); });
    auto* cards = new QHBoxLayout();
    cards->setSpacing(12);
    // The cards start without a figure. summaryCard() hands back the label for it through its last
    // argument, and refresh() writes into that label; the equal stretch shares the width evenly.
    cards->addWidget(inst::summaryCard(QStringLiteral("totalSalaries"), t("total_salaries"), QString(),
                                       LedgioTheme::colour(ColourRole::Primary), QStringLiteral("💵"), this, &m_cards[0]), 1);
    cards->addWidget(inst::summaryCard(QStringLiteral("employeeCount"), t("employees"), QString(),
                                       LedgioTheme::colour(ColourRole::SuccessText), QStringLiteral("🪪"), this, &m_cards[1]), 1);
    cards->addWidget(inst::summaryCard(QStringLiteral("owed"), t("employee_balance"), QString(),
                                       LedgioTheme::colour(ColourRole::DangerText), QStringLiteral("⚠"), this, &m_cards[2]), 1);
    content->addLayout(cards);

    m_model = new EmployeeListModel(m_lists.list(word()), m_language, m_currency, this);
    auto* rows = new RecordTableView(m_model, EmployeeListModel::ActionsColumn, 60, true, m_language, m_body);
    rows->setObjectName(QStringLiteral("employeeRows"));
    rows->setAccessibleName(t("employees"));
    auto* delegate = new FramedRowDelegate(t("edit"), t("delete"), EmployeeListModel::DueRole, rows);
    rows->setItemDelegate(delegate);
    // Fixed mode keeps the user from dragging the avatar column, and the width then comes from the
    // resizeSection() call below.
    rows->horizontalHeader()->setSectionResizeMode(EmployeeListModel::AvatarColumn, QHeaderView::Fixed);
    rows->horizontalHeader()->resizeSection(EmployeeListModel::AvatarColumn, 52);
    rows->horizontalHeader()->resizeSection(EmployeeListModel::ActionsColumn, 100);
    inst::tintHeader(rows);
    // Requests arrive by two routes: the delegate reports a model index and the table a row
    // number. Both end in the same methods, so the checks on the position live there and not here.
    connect(delegate, &RecordRowDelegate::editRequested, this, [this](const QModelIndex& index) { showAdd(index.row()); });
    connect(delegate, &RecordRowDelegate::deleteRequested, this,
            [this](const QModelIndex& index) { confirmDelete(index.row()); });
    connect(rows, &RecordTableView::editRequested, this, [this](int row) { showAdd(row); });
    connect(rows, &RecordTableView::deleteRequested, this, [this](int row) { confirmDelete(row); });
    connect(rows, &RecordTableView::openRequested, this, [this](int row) { openDetail(row); });
    setRows(content, rows, "no_employees");
    // Comes last because it fills the cards, the model and the rows set up above.
    refresh();
}

// A card number outside 0 to 2, such as -1 or 3, gives an empty string, so the array is not read
// out of bounds.
QString InstEmployeesScreen::cardValue(int card) const
{
    return card >= 0 && card < 3 ? m_cards[card]->text() : QString();
}

void InstEmployeesScreen::refresh()
{
    // The reload has to come first, since the total, the two counts and the choice between rows
    // and hint are all read from the model.
    m_model->reload();
    m_cards[0]->setText(shownMoney(m_model->totalSalaries(), m_currency));
    m_cards[1]->setText(QString::number(m_model->rowCount()));
    m_cards[2]->setText(QString::number(m_model->owedCount()));
    showRows(m_model->rowCount());
}

// Needs no open employees page, as all it works with comes in through the parameters.
QCoro::Task<bool> InstEmployeesScreen::saveEmployees(QWidget* context, RecordLists& lists, QString language)
{
    return saveInstitutionList(context, lists, word(), QStringLiteral("employees"), std::move(language));
}

// A negative position means a new employee. With three employees, 2 edits the last one, 3 returns
// without opening a sheet, and -1 opens an empty form.
void InstEmployeesScreen::showAdd(int position)
{
    const RecordList& list = m_lists.list(word());
    if (position >= static_cast<int>(list.size()))
        return;
    const bool edit = position >= 0;
    // A copy, not a reference: the sheet keeps showing the values it was opened with even if the
    // list is read again meanwhile.
    const Record start = edit ? list[static_cast<std::size_t>(position)] : Record(Json::object());
    // The id, not the position, leads back to the employee on saving, as positions shift when the
    // list changes.
    const std::string id = edit ? textOf(start, "id") : std::string();
    const QString heading = LedgioLocalizations::t(m_language, edit ? QStringLiteral("edit") : QStringLiteral("add_employee"));
    QPointer<InstEmployeesScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new EmployeeSheet(language, currency, heading, start, [self, edit, id](EmployeePayroll::Form form) {
            // Stays false when the page has closed. An insert counts as done when it returns a
            // non-empty result, an update when it returns true.
            bool ok = false;
            if (self && !edit)
                ok = !self->m_lists.insert(word(), EmployeePayroll::make(form)).empty();
            else if (self)
                ok = self->m_lists.update(word(), id, [&form](Record& employee) {
                    // The old record goes into make() and is replaced by its result; the call
                    // finishes before the assignment, so the old values are still there while it
                    // reads them.
                    employee = EmployeePayroll::make(form, &employee);
                });
            // self may be null here; commit() is called all the same, so that the sheet gets a
            // task back in either case.
            return commit(self, ok);
        }, sheet);
    });
}

void InstEmployeesScreen::confirmDelete(int position)
{
    const RecordList& list = m_lists.list(word());
    // Unlike showAdd(), a negative position has no meaning here and is turned away together with
    // one past the end.
    if (position < 0 || position >= static_cast<int>(list.size()))
        return;
    // Taken before the question is asked, so the answer applies to the employee the user picked
    // even if the rows have moved by then.
    const std::string id = textOf(list[static_cast<std::size_t>(position)], "id");
    QPointer<InstEmployeesScreen> self(this);
    ConfirmDeleteDialog::ask(this, m_language, [self, id] {
        // The dialog's callback returns nothing and cannot wait for the task, so the task runs
        // detached. A removal count of 0, for an employee already gone, is passed on as a failed
        // change.
        if (self)
            detached(commit(self, self->m_lists.remove(word(), id) > 0));
    });
}

// Returns the new page, or null for a position outside the list, so a caller has to check the
// result.
QWidget* InstEmployeesScreen::openDetail(int position)
{
    const RecordList& list = m_lists.list(word());
    if (position < 0 || position >= static_cast<int>(list.size()))
        return nullptr;
    // The detail page holds a callback into this one; the guarded pointer makes it do nothing if
    // this page has been destroyed first.
    QPointer<InstEmployeesScreen> self(this);
    auto* page = new InstEmployeeDetailScreen(m_lists, textOf(list[static_cast<std::size_t>(position)], "id"),
                                              m_language, m_currency, [self] {
                                                  if (self)
                                                      self->changed();
                                              });
    Navigator::of(this)->push(page);
    return page;
}

}  // namespace ledgio
