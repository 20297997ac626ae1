/*
 * Turns debt values into the text and colours the debt rows show. Two small lookups fix which
 * module of the translation table is read, and the failure messages join two texts from one of
 * them. Amounts lose their sign on the way to the shared money formatter, so which side a debt is
 * on has to come from its colour or label.
 */
#include "personal/debt_format.h"

#include "core/local_day.h"
#include "core/number_text.h"
#include "core/shown_dates.h"
#include "l10n/app_localizations.h"

#include <QTextBoundaryFinder>

#include <cmath>
#include <cstdio>

namespace ledgio {

QString dtr(const QString& lang, const QString& key)
{
    return LedgioLocalizations::t(lang, QStringLiteral("debts"), key);
}

QString ptr(const QString& lang, const QString& key)
{
    return LedgioLocalizations::t(lang, QStringLiteral("personal"), key);
}

QString fmtMoney(double amount, const QString& currency)
{
    // Infinity and NaN both end here, as a dash without a currency.
    if (!std::isfinite(amount))
        return QStringLiteral("—");
    return shownMoney(std::fabs(amount), currency);
}

QString fmtSigned(double amount, const QString& currency)
{
    return QStringLiteral("+ ") + fmtMoney(amount, currency);
}

QString fmtDate(const DateTime& when)
{
    return shownDay(localDay(when));
}

QString firstLetter(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("؟");
    // A grapheme boundary keeps a letter together with its combining marks, which a cut after one
    // QChar could split.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1);
}

QColor DebtPalette::forDebt(const Debt& debt)
{
    // Done is tested before type, so a settled debt is grey on either side. A trashed one fails
    // isDone() and keeps its type's colour.
    if (debt.isDone())
        return done();
    return forType(debt.type);
}

QColor DebtPalette::forType(const std::string& type)
{
    return type == "owe" ? owe() : lend();
}

}  // namespace ledgio

namespace ledgio {

QString debtFailureText(const QString& lang, ServiceFailure failure)
{
    QString reason;
    if (failure == ServiceFailure::Unreadable)
        reason = dtr(lang, QStringLiteral("unreadable"));
    else if (failure == ServiceFailure::ChangedElsewhere)
        reason = dtr(lang, QStringLiteral("outdated"));
    else
        reason = dtr(lang, QStringLiteral("store_failed"));
    return dtr(lang, QStringLiteral("write_failed")) + QLatin1Char(' ') + reason;
}

QString debtLoadFailureText(const QString& lang, const QString& reason)
{
    return dtr(lang, QStringLiteral("load_failed")) + QLatin1Char(' ') + reason;
}

}  // namespace ledgio
