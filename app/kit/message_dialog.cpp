#include "kit/message_dialog.h"

#include "l10n/app_localizations.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include "kit/dialog_runner.h"
#include "kit/plain_label.h"

namespace ledgio {

QCoro::Task<> MessageDialog::show(QWidget* parent, const QString& lang, const QString& title, const QString& text,
                                  const QString& sign, bool centred)
{
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QLatin1String(kObjectName));
    dialog->setModal(true);
    dialog->setWindowTitle(title.isEmpty() ? LedgioLocalizations::t(lang, QStringLiteral("app_name")) : title);
    dialog->setLayoutDirection(lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    dialog->setMinimumWidth(340);
    auto* layout = new QVBoxLayout(dialog);
    if (!sign.isEmpty()) {
        auto* signLabel = new QLabel(sign, dialog);
        signLabel->setAlignment(Qt::AlignCenter);
        QFont big = signLabel->font();
        big.setPointSizeF(big.pointSizeF() * 2.2);
        signLabel->setFont(big);
        layout->addWidget(signLabel);
    }
    if (!title.isEmpty()) {
        auto* titleLabel = new QLabel(title, dialog);
        titleLabel->setObjectName(QStringLiteral("messageTitle"));
        titleLabel->setTextFormat(Qt::PlainText);
        QFont bold = titleLabel->font();
        bold.setBold(true);
        titleLabel->setFont(bold);
        layout->addWidget(titleLabel);
    }
    auto* body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("messageText"));
    body->setTextFormat(Qt::PlainText);
    wrapWithin(body);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (centred)
        body->setAlignment(Qt::AlignCenter);
    layout->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(LedgioLocalizations::t(lang, QStringLiteral("ok")), dialog);
    ok->setObjectName(QStringLiteral("okButton"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(ok);
    layout->addLayout(row);
    co_await DialogRunner::run(dialog);
}

}  // namespace ledgio
