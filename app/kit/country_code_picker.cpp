/*
 * Shows the country codes in a modal list and suspends the calling coroutine until the dialog is
 * done. The row handlers write the code into a shared optional and accept the dialog; the
 * coroutine then returns that optional, still empty if no row was chosen.
 */
#include "kit/country_code_picker.h"

#include "core/number_text.h"

#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>
#include "kit/dialog_runner.h"

namespace ledgio {

QCoro::Task<std::optional<QString>> CountryCodePicker::pick(QWidget* parent, const QString& lang,
                                                            QList<CountryCode> codes)
{
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QLatin1String(kObjectName));
    dialog->setModal(true);
    dialog->setLayoutDirection(lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // Six tenths of the parent's window, but at least 320: a window 500 high would give 300 and
    // gets 320, and without a parent the assumed 800 gives 480.
    const int windowHeight = parent && parent->window() ? parent->window()->height() : 800;
    dialog->resize(360, std::max(320, windowHeight * 6 / 10));
    auto* layout = new QVBoxLayout(dialog);
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("countryList"));
    for (const CountryCode& country : codes) {
        auto* item = new QListWidgetItem(country.flag + QStringLiteral("  ") + country.name + QStringLiteral("   ")
                                         + isolatedLtr(country.code), list);
        // The bare code is stored beside the shown text, so the handlers need not take the row's
        // text apart.
        item->setData(Qt::UserRole, country.code);
        item->setData(Qt::AccessibleTextRole, country.name + QLatin1Char(' ') + country.code);
    }
    layout->addWidget(list);
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(list, &QListWidget::itemClicked, dialog, [dialog = dialog.data(), chosen](QListWidgetItem* item) {
        *chosen = item->data(Qt::UserRole).toString();
        dialog->accept();
    });
    // Activation covers the keyboard. Where the platform also activates on a click, both handlers
    // may run for one row, and both store the same code.
    QObject::connect(list, &QListWidget::itemActivated, dialog, [dialog = dialog.data(), chosen](QListWidgetItem* item) {
        *chosen = item->data(Qt::UserRole).toString();
        dialog->accept();
    });
    co_await DialogRunner::run(dialog);
    co_return *chosen;
}

}  // namespace ledgio
