#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ledgio {

class AppState;
class InstDocumentListModel;

// The institution's quotes or invoices, newest first: the client, the
// serial, project and date, the total and the state badge in its colour;
// the button that starts a new one in the editor; a row opens the
// document's page. Loads again when the editor or the page closes.
class InstDocumentsScreen : public QWidget
{
    Q_OBJECT

public:
    // `docType` "quote" or "invoice"; the two flags of the institution type
    // are handed on to the editor and the page.
    InstDocumentsScreen(AppState& state, QString docType, bool hasStock, bool hasProjects, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString emptyText() const;
    QTableView* view() const { return m_view; }
    QPushButton* newButton() const { return m_new; }
    InstDocumentListModel* model() const { return m_model; }

    void openNew();
    void openRow(int row);
    QCoro::Task<> load();

Q_SIGNALS:
    void loaded();

private:
    AppState& m_state;
    QString m_language;
    QString m_currency;
    QString m_docType;
    bool m_hasStock = false;
    bool m_hasProjects = false;
    bool m_loading = true;
    quint64 m_loadRun = 0;
    QStackedWidget* m_pages = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_new = nullptr;
    InstDocumentListModel* m_model = nullptr;
};

}  // namespace ledgio
