/*
 * Turns a failed read into words in the seller's language and shows them as a snack in the failure
 * colour.
 */
#include "seller/screens/seller_read_failure.h"

#include "kit/snack.h"
#include "l10n/app_localizations.h"

namespace ledgio {

QString readFailureText(const QString& language, const QString& detail)
{
    QString text = LedgioLocalizations::t(language, QStringLiteral("seller_home"), QStringLiteral("read_failed"));
    // An empty detail leaves the bare words, without a trailing colon.
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

void showReadFailure(QWidget* screen, const QString& language, const QString& detail)
{
    showAppSnack(screen, SnackBar::coloured(readFailureText(language, detail), SnackBar::kFailure));
}

}  // namespace ledgio
