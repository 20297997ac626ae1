/*
 * Puts up a sheet for an invoice's name, payment status, customer and paid amount, and leaves the
 * saving itself to the caller. show() fills the fields from the shared form; a click on a status
 * chip writes the status there at once, and Save writes the texts and then calls onSave. Pointers
 * to the content, the error line and the buttons are left in the shared dialog state, through
 * which the caller can show a refusal or call setBusy(). Save's handler does not close the sheet.
 */
#include "merchant/screens/payment_dialog.h"
#include "kit/plain_label.h"

#include "kit/theme.h"

#include "core/number_text.h"
#include "kit/choice_chips.h"
#include "kit/desktop_layout.h"
#include "kit/fitting_scroll_area.h"
#include "kit/number_side.h"
#include "kit/field_problem.h"
#include "kit/number_fields.h"
#include "kit/glyph_icon.h"
#include "l10n/app_localizations.h"
#include "merchant/invoice_save_service.h"
#include "merchant/screens/line_editor_kit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ledgio {

namespace {

using Kit = LineEditorKit;

}  // namespace

// A coroutine that finishes when the sheet's own task does. The parameters are taken by value
// because the builder and its slots copy them; their copies of the two shared pointers keep the
// form and the dialog state alive as long as the slots exist.
QCoro::Task<> PaymentDialog::show(QWidget* context, std::shared_ptr<PaymentForm> form,
                                  std::shared_ptr<PaymentDialogState> dialog, bool editing, double total,
                                  QString currency, QString language, std::function<void()> onSave)
{

    co_await showAdaptiveSheet(context, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("paymentDialog"));
        dialog->content = content;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 12, 20, 20);
        // The fields scroll on a short window; Cancel and Save stay in sight.
        auto* fieldColumn = new QVBoxLayout(addScrollingFields(content, column));
        fieldColumn->setContentsMargins(0, 0, 0, 0);
        fieldColumn->addWidget(boldPlainLabel(LedgioLocalizations::t(language, editing ? "edit_invoice" : "invoice_name"), content));
        auto* nameInput = new QLineEdit(form->invoiceName, content);
        nameInput->setObjectName(QStringLiteral("invoiceNameInput"));
        nameInput->setPlaceholderText(LedgioLocalizations::t(language, QStringLiteral("invoice_name_hint")));
        nameInput->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("invoice_name")));
        fieldColumn->addWidget(nameInput);
        // Starts empty and hidden, and nothing in the dialog gives it a text; that is for whoever
        // holds the dialog state.
        auto* error = plainLabel(QString(), content);
        error->setObjectName(QStringLiteral("paymentError"));
        LedgioTheme::setSheet(error, QStringLiteral("color: @dangerText;"));
        error->setWordWrap(true);
        // Its line is kept while hidden, so that a refusal moves nothing under
        // the pointer: the second click of a double click on Save must not
        // land on a status chip.
        QSizePolicy keepsItsLine = error->sizePolicy();
        keepsItsLine.setRetainSizeWhenHidden(true);
        error->setSizePolicy(keepsItsLine);
        error->hide();
        dialog->error = error;
        fieldColumn->addWidget(error);
        const QString money = shownMoney(total, currency);
        // In an Arabic line the amount is isolated as left to right, so that the surrounding text
        // does not reorder its parts.
        auto* totalBox =
                boldPlainLabel(LedgioLocalizations::t(language, QStringLiteral("total")) + QStringLiteral(": ")
                                        + (language == QLatin1String("ar") ? isolatedLtr(money) : money), content);
        LedgioTheme::setSheet(totalBox, QStringLiteral("background: @primaryTint; padding: 8px; border-radius: 8px;"));
        fieldColumn->addWidget(totalBox);
        fieldColumn->addWidget(
                plainLabel(LedgioLocalizations::t(language, QStringLiteral("payment_status_label")), content));

        auto* chips = new QHBoxLayout;
        // `status` is the value kept in the form and on the button, `key` only its label. The same
        // words are compared again in showFor() and in the click handler, so a change to one must
        // be made in all.
        struct Chip { const char* status; const char* key; const char* glyph; QRgb colour; };
        const Chip chipList[] = {{"paid", "status_paid", "✔", LedgioTheme::rgb(ColourRole::SuccessText)},
                                 {"partial", "status_partial", "⏱", LedgioTheme::rgb(ColourRole::WarningText)},
                                 {"debt", "status_debt", "⚠", LedgioTheme::rgb(ColourRole::DangerText)}};
        QList<ChoiceButton*> chipButtons;
        auto* paidLabel = plainLabel(LedgioLocalizations::t(language, QStringLiteral("paid_amount"))
                                                  + QStringLiteral(" (") + currency + QStringLiteral(")"), content);
        auto* paidInput = new QLineEdit(form->paidAmount, content);
        paidInput->setObjectName(QStringLiteral("paidAmountInput"));
        keepNumberAtStart(paidInput);
        paidInput->setAccessibleName(paidLabel->text());
        auto* customerBox = new QWidget(content);
        auto* customerColumn = new QVBoxLayout(customerBox);
        customerColumn->setContentsMargins(0, 0, 0, 0);
        customerColumn->addWidget(
                boldPlainLabel(LedgioLocalizations::t(language, QStringLiteral("customer_info")), customerBox));
        customerColumn->addWidget(
                plainLabel(LedgioLocalizations::t(language, QStringLiteral("customer_name_label")), customerBox));
        auto* customerName = new QLineEdit(form->customerName, customerBox);
        customerName->setObjectName(QStringLiteral("customerNameInput"));
        customerName->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("customer_name_label")));
        customerColumn->addWidget(customerName);
        customerColumn->addWidget(
                plainLabel(LedgioLocalizations::t(language, QStringLiteral("customer_phone_label")), customerBox));
        auto* customerPhone = new QLineEdit(form->customerPhone, customerBox);
        customerPhone->setObjectName(QStringLiteral("customerPhoneInput"));
        customerPhone->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("customer_phone_label")));
        customerColumn->addWidget(customerPhone);

        auto* chipGroup = ChoiceChips::group(content);
        // Brings chips and fields in line with a status, at the start and after each click. "paid"
        // hides customer and amount, "partial" shows both, "debt" shows the customer only; an
        // unknown value checks no chip and shows the customer. It copies the widget pointers, so
        // the label, the input and the box must exist before it, but it asks the group for its
        // buttons on each call, so the chips can be added later.
        auto showFor = [=](const QString& status) {
            for (QAbstractButton* chip : chipGroup->buttons()) {
                if (chip->property("status").toString() == status)
                    chip->setChecked(true);
            }
            paidLabel->setVisible(status == QLatin1String("partial"));
            paidInput->setVisible(status == QLatin1String("partial"));
            customerBox->setVisible(status != QLatin1String("paid"));
        };
        for (const Chip& chip : chipList) {
            auto* button = ChoiceChips::make(LedgioLocalizations::t(language, chip.key), QColor(chip.colour), chipGroup,
                                             content, QString::fromUtf8(chip.glyph));
            button->setObjectName(QStringLiteral("status_") + QLatin1String(chip.status));
            button->setProperty("status", QLatin1String(chip.status));
            chipButtons << button;
            chips->addWidget(button);
            const QString status = QLatin1String(chip.status);
            QObject::connect(button, &QAbstractButton::clicked, content, [=] {
                form->status = status;
                // The amount field is filled even when it is about to be hidden, because Save
                // reads it whatever the status. "partial" leaves the text alone: after "debt" it
                // starts from 0, after "paid" from the full total. setText() does not emit
                // textEdited, so these changes do not hide an error message.
                if (status == QLatin1String("paid"))
                    paidInput->setText(formatAmount(total, 2));
                else if (status == QLatin1String("debt"))
                    paidInput->setText(QStringLiteral("0"));
                showFor(status);
            });
        }
        // What was refused is mended by typing: its message goes at the first key.
        for (QLineEdit* input : {nameInput, paidInput, customerName, customerPhone})
            QObject::connect(input, &QLineEdit::textEdited, error, &QWidget::hide);
        fieldColumn->addLayout(chips);
        fieldColumn->addWidget(customerBox);
        fieldColumn->addWidget(paidLabel);
        fieldColumn->addLayout(FieldProblem::wrap(paidInput));
        // Runs only after the loop has made the chips, as there would be none to check before. It
        // changes the display, not the form.
        showFor(form->status);

        auto* save = Kit::cancelAndSave(content, column, LedgioLocalizations::t(language, QStringLiteral("cancel")),
                                        LedgioLocalizations::t(language, QStringLiteral("save")),
                                        QStringLiteral("paymentCancel"), false);
        save->setDefault(true);
        // A paid amount that is no number, negative, too large or blank says
        // why under it as it is typed, and Save waits.
        auto* numbers = new NumberFields(language, content);
        numbers->watch(paidInput, NumberField::NonNegative, NumberFields::Blank::Refused);
        numbers->guard(save);
        dialog->save = save;
        // Kept because setBusy() replaces the button's text and has to put it back.
        dialog->saveText = save->text();
        // Looked up by the object name passed to cancelAndSave(), which returns the Save button
        // alone. findChild() gives null when nothing has that name, hence the tests here and in
        // setBusy().
        dialog->cancel = content->findChild<QPushButton*>(QStringLiteral("paymentCancel"));
        // Tab follows the reading order: name, status, customer, paid amount,
        // then Cancel and Save.
        QList<QWidget*> order{nameInput};
        for (ChoiceButton* chip : chipButtons)
            order << chip;
        // Hidden fields keep their place in the chain; Qt passes over them when tabbing, so the
        // order need not change with the status.
        order << customerName << customerPhone << paidInput;
        if (dialog->cancel)
            order << dialog->cancel;
        order << save;
        // Starts at 1 because each step links a widget to the one before it: nine widgets make
        // eight links.
        for (qsizetype i = 1; i < order.size(); ++i)
            QWidget::setTabOrder(order.at(i - 1), order.at(i));
        QObject::connect(save, &QPushButton::clicked, content, [=] {
            // A second Save while the first is still being worked on would call onSave again.
            if (dialog->busy)
                return;
            // The four texts must be in the form before onSave() runs, since it takes no
            // arguments. It is called without a test, so it must not be empty.
            form->invoiceName = nameInput->text();
            form->customerName = customerName->text();
            form->customerPhone = customerPhone->text();
            form->paidAmount = paidInput->text();
            onSave();
        });
        // Waits for the event loop, so the focus is set after the builder has returned its
        // content. With the field as context, the call is dropped if the field is destroyed first.
        QTimer::singleShot(0, nameInput, [nameInput] { nameInput->setFocus(); });
        return content;
    });
}

// Call it with true before the work and with false after it, whatever the outcome, or the buttons
// stay disabled. The flag is set even when there are no buttons to change.
void PaymentDialogState::setBusy(bool working)
{
    busy = working;
    if (save) {
        save->setEnabled(!working);
        save->setText(working ? QStringLiteral("…") : saveText);
        // The accessible name keeps the real text, so a screen reader is not left with the bare
        // ellipsis.
        save->setAccessibleName(saveText);
    }
    if (cancel)
        cancel->setEnabled(!working);
}

}  // namespace ledgio
