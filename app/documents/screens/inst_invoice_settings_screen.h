#pragma once

#include "documents/invoice_header.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ledgio {

// The form in which an institution sets up the header of its quotes and
// invoices: identity, payment terms, serial prefix, tax, a legal note and
// the logo, stamp and signature images. Opened as a page or a popup: it
// closes its route once saved.
class InstitutionInvoiceSettingsScreen : public QWidget
{
    Q_OBJECT

public:
    // The header is read from the store "institution" when the screen opens.
    explicit InstitutionInvoiceSettingsScreen(const QString& language, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }

    // The three images, in their order.
    enum class Image { Logo, Stamp, Signature };

Q_SIGNALS:
    void loaded();
    void saveFinished(bool saved);

private:
    struct Tile
    {
        QToolButton* preview = nullptr;
        QPushButton* upload = nullptr;
        QToolButton* remove = nullptr;
        QString* path = nullptr;
    };

    QString tr3(const char* key) const;
    QWidget* buildForm();
    QWidget* imageTile(Image image, const char* key, const char* name);
    QLineEdit* field(const char* key, const char* name);
    void show(const InvoiceHeader& header);
    InvoiceHeader current() const;
    void showImages();
    // The default tax rate, from 0 to 100, while tax is on: a refused one
    // shows its reason under the field and holds Save.
    bool rateRefused() const;
    void updateSave();
    QCoro::Task<> load();
    QCoro::Task<> pick(Image image);
    QCoro::Task<> save();

    QString m_language;
    bool m_loading = true;
    bool m_saving = false;
    InvoiceHeader m_loaded;
    InvoiceHeader m_images;  // only the three paths are used
    QStackedWidget* m_stack = nullptr;
    QToolButton* m_saveIcon = nullptr;
    QPushButton* m_saveButton = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_city = nullptr;
    QLineEdit* m_branch = nullptr;
    QLineEdit* m_nif = nullptr;
    QLineEdit* m_rc = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_iban = nullptr;
    QLineEdit* m_legalRep = nullptr;
    QLineEdit* m_paymentTerms = nullptr;
    QLineEdit* m_serialPrefix = nullptr;
    QCheckBox* m_tax = nullptr;
    QLineEdit* m_taxRate = nullptr;
    QPlainTextEdit* m_legalNote = nullptr;
    QLabel* m_nextSerial = nullptr;
    Tile m_tiles[3];
};

}  // namespace ledgio
