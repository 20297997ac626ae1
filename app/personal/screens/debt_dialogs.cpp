#include "personal/screens/debt_dialogs.h"

#include "kit/app_dialog.h"
#include "personal/debt_format.h"

namespace ledgio {

QCoro::Task<bool> confirmDelete(QWidget* context, QString lang, QString message)
{
    QString confirmText = dtr(lang, QStringLiteral("delete"));
    confirmText.remove(QStringLiteral("🗑 "));
    co_return co_await AppDialog::confirm(context, dtr(lang, QStringLiteral("confirm_delete")), message,
                                          dtr(lang, QStringLiteral("cancel")), confirmText, true);
}

QCoro::Task<bool> confirmDebtQuestion(QWidget* context, QString lang, QString message, QString confirmText)
{
    co_return co_await AppDialog::confirm(context, QString(), message, dtr(lang, QStringLiteral("cancel")),
                                          confirmText, true);
}

}  // namespace ledgio
