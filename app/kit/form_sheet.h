#pragma once

#include "core/number_text.h"
#include "kit/number_fields.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

class QColor;
class QFormLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace ledgio {

// The frame of a sheet that asks for a few fields: a bold heading, the form
// of the fields, and cancel and save under it. Cancel closes the sheet;
// save calls save(), which the sheet itself defines and which answers false
// when the sheet stays open. Cancel, the sheet's close button and Escape ask
// before they throw away what was typed into its fields (UnsavedInput).
class FormSheet : public QWidget
{
    Q_OBJECT

public:
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    virtual bool save() = 0;

protected:
    FormSheet(const QString& language, const QString& heading, QWidget* parent);

    // The rows of the fields go here.
    QFormLayout* form() const { return m_form; }
    // Colours the heading and the save button.
    void setAccent(const QColor& color);
    // Return in the field saves.
    void saveOnReturn(QLineEdit* field);
    // A click into the field selects its whole text, ready to be typed over.
    void selectAllOnClick(QLineEdit* field);
    // Tab goes through the fields in this order, then cancel and save; the
    // first of them has the keyboard when the sheet opens.
    void setFieldOrder(const QList<QWidget*>& fields);
    // `field` with its label above it, for fields that stand side by side
    // in one row of the form. `content` is what shows under the label when
    // it is more than the field (the field with its problem line, or with a
    // button beside it).
    QWidget* labelled(const QString& text, QWidget* field, QLayout* content = nullptr);

    // A field of typed numbers of that kind (an amount, a price or quantity,
    // a rate), its number on the start side. While what it holds is
    // refused, the reason shows under it (when it is wrapped with
    // FieldProblem) and Save, by its button or by Return, waits until it is
    // mended. A blank field is left to the sheet's own save, which says what
    // is missing, unless `blank` refuses it at once (a required amount).
    void watchNumber(QLineEdit* field, NumberField kind,
                     NumberFields::Blank blank = NumberFields::Blank::LeftToSave);
    // The same for a count of whole units.
    void watchCount(QLineEdit* field, NumberField kind,
                    NumberFields::Blank blank = NumberFields::Blank::LeftToSave);
    // A figure made from the watched fields (a line's total), refused the
    // same way under `field`; see NumberFields::watchMade.
    void watchMade(QLineEdit* field, std::function<NumberProblem()> problem);
    // Whether a watched field holds a refused number.
    bool hasRefusedNumber() const;

    const QString& language() const { return m_language; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_language;
    QLabel* m_heading = nullptr;
    QFormLayout* m_form = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QList<QLineEdit*> m_selectOnClick;
    QList<QPointer<QWidget>> m_fieldOrder;
    NumberFields* m_numbers = nullptr;
    bool m_opened = false;

    void trySave();
};

}  // namespace ledgio
