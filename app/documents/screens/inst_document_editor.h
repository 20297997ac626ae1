#pragma once

#include "core/json.h"
#include "documents/inst_document.h"
#include "documents/inst_product.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ledgio {

class AppState;

// The page that writes one quote or invoice: the formal layout (client,
// phone, project, contract link, dates, lines, tax and totals, notes) or,
// for an invoice of an institution that sells from stock only, the simple
// sale (product search, till rows with quantities, total without tax). It
// works on its own copy and writes it only when saved or printed; printing
// saves first, so a numbered PDF always shows what is stored. Closes with
// true once something was saved. Nothing here moves stock.
class InstDocumentEditor : public QWidget
{
    Q_OBJECT

public:
    InstDocumentEditor(AppState& state, QString docType, std::optional<InstDocument> existing, bool hasStock,
                       bool hasProjects, QWidget* parent = nullptr);

    const InstDocument& document() const { return m_doc; }
    bool isSimpleSale() const;
    bool wasSaved() const { return m_saved; }
    bool refsLoaded() const { return m_refsLoaded; }

    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* printButton() const { return m_printButton; }
    QLineEdit* clientField() const { return m_client; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* projectField() const { return m_project; }
    QLineEdit* taxField() const { return m_tax; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* contractBox() const { return m_contract; }
    // The totals card as "label|amount" rows.
    QStringList totalsTexts() const;
    // The simple sale's matches, as the buttons that add them.
    QList<QPushButton*> matchButtons() const;
    QLineEdit* qtyField(const QString& lineKey) const;

    void addServiceLine();
    void editLine(int index);
    void removeLine(int index);
    void openProductPicker();
    void pickDate(bool due);
    void setDate(bool due, int year, int month, int day);
    QCoro::Task<bool> save();
    QCoro::Task<> printSaved();

Q_SIGNALS:
    void refsReady();
    void saveEnded(bool ok);
    void printEnded();

protected:
    // Escape goes back one level, asking first about typed input, however
    // the page was opened.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The page in sections: the title bar with Save and Print, the header
    // fields (client, phone, project, contract, dates, tax, notes), the
    // lines, the totals, then laid out as a simple sale or a formal document.
    void build();
    QString pageTitle() const;
    QWidget* buildActions();
    void buildHeader(QWidget* body);
    QWidget* buildLines(QWidget* body);
    void buildTotals(QWidget* body);
    QHBoxLayout* datesRow() const;
    QHBoxLayout* linesHeader(QWidget* body);
    void layOutSimpleSale(QVBoxLayout* form, QWidget* lines);
    void layOutFormal(QVBoxLayout* form, QWidget* lines);
    // Tab goes through the page as it reads: the header fields, the dates,
    // the line buttons or the product search and its matches, each line,
    // then the tax rate and the notes.
    void orderTabs();
    void refreshLines();
    void refreshTotals();
    // A typed number the page refuses (a negative quantity, a tax rate out
    // of 0 to 100): the save waits until it is mended.
    bool hasRefusedField() const;
    void updateSaveButton();
    void refreshMatches();
    void refreshDates();
    void message(const QString& key, QRgb colour = 0);
    QCoro::Task<> loadRefs();
    QCoro::Task<bool> store();
    QWidget* lineRow(int index);
    QWidget* tillRow(int index);
    QString lineKey(int index) const;
    // The document as the form shows it, as text, to tell typed input.
    std::string formState() const;

    AppState& m_state;
    QString m_language;
    QString m_currency;
    QString m_docType;
    bool m_existing = false;
    bool m_hasStock = false;
    bool m_hasProjects = false;
    InstDocument m_doc;
    std::vector<Record> m_contracts;
    std::vector<InstProduct> m_products;
    bool m_saved = false;
    bool m_saving = false;
    bool m_printing = false;
    bool m_refsLoaded = false;
    std::string m_cleanState;  // formState() when last saved or opened

    QPushButton* m_saveButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QLineEdit* m_client = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_project = nullptr;
    QLineEdit* m_tax = nullptr;
    QLineEdit* m_search = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QComboBox* m_contract = nullptr;
    QPushButton* m_issueTile = nullptr;
    QPushButton* m_dueTile = nullptr;
    QWidget* m_matches = nullptr;
    QList<QPushButton*> m_lineButtons;
    QVBoxLayout* m_lines = nullptr;
    QWidget* m_totals = nullptr;
    std::map<QString, QPointer<QLineEdit>> m_qtyFields;
};

}  // namespace ledgio
