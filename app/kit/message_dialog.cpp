/*
 * Stacks a message card from top to bottom and then waits, as a coroutine, until it is closed. The
 * sign and the title get a label only when they are not empty; the body and the button are built
 * in either case. The button closes the card's route, and the coroutine that waits on the card
 * then runs to its end.
 */
#include "kit/message_dialog.h"

#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include "kit/app_dialog.h"
#include "kit/navigator.h"
#include "kit/plain_label.h"

namespace ledgio {

QCoro::Task<> MessageDialog::show(QWidget* parent, const QString& lang, const QString& title, const QString& text,
                                  const QString& sign, bool centred)
{
    // Without a parent the task completes at once and nothing is shown, so a caller awaiting it
    // simply goes on.
    if (!parent)
        co_return;
    // Shown as every dialog of the program: a card over the dimmed page.
    auto* dialog = new QWidget;
    dialog->setObjectName(QLatin1String(kObjectName));
    // A card without a title still needs a name for screen readers, so it takes the program's.
    dialog->setAccessibleName(title.isEmpty() ? LedgioLocalizations::t(lang, QStringLiteral("app_name")) : title);
    dialog->setLayoutDirection(lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    dialog->setMinimumWidth(340);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    if (!sign.isEmpty()) {
        auto* signLabel = new QLabel(sign, dialog);
        signLabel->setAlignment(Qt::AlignCenter);
        QFont big = signLabel->font();
        // Scales the label's own font: 10 points become 22.
        big.setPointSizeF(big.pointSizeF() * 2.2);
        signLabel->setFont(big);
        layout->addWidget(signLabel);
    }
    if (!title.isEmpty()) {
        auto* titleLabel = plainLabel(title, dialog, QStringLiteral("messageTitle"));
        QFont bold = titleLabel->font();
        bold.setBold(true);
        titleLabel->setFont(bold);
        layout->addWidget(titleLabel);
    }
    auto* body = plainLabel(text, dialog, QStringLiteral("messageText"));
    wrapWithin(body);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (centred)
        body->setAlignment(Qt::AlignCenter);
    layout->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(buttonText(LedgioLocalizations::t(lang, QStringLiteral("ok"))), dialog);
    ok->setObjectName(QStringLiteral("okButton"));
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { Navigator::closeRoute(dialog); });
    row->addWidget(ok);
    layout->addLayout(row);
    ok->setFocus();
    // The strings come in by reference and are read before this suspension; code added after it
    // must not rely on them or on `parent` still existing.
    co_await AppDialog::show(parent, dialog);
}

}  // namespace ledgio
