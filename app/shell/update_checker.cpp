/*
 * Turns the service's version reply into an offer and shows it in a dialog that leads to the
 * download link. checkAndShowUpdate awaits the reply, updateOfferFrom decides whether it holds an
 * offer, and only then is an UpdateDialog made from the offer's fields. The forced flag travels
 * from the reply into the dialog, where it takes away the later button and the ways to dismiss it.
 * The link is checked at the click, not when the dialog is made.
 */
#include "shell/update_checker.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/platform/url_launcher.h"
#include "core/ledgio_api.h"
#include "core/app_config.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace ledgio {

std::optional<UpdateOffer> updateOfferFrom(const Json& reply)
{
    if (!reply.is_object())
        return std::nullopt;
    // A missing or non-numeric build counts as 0, and a fraction is cut off before the comparison:
    // against an installed build 41, a reply of 41.9 becomes 41 and gives no offer, while 42 does.
    double build = 0;
    if (const auto it = reply.find("build"); it != reply.end() && it->is_number())
        build = std::trunc(it->get<double>());
    if (build <= AppConfig::kBuildNumber)
        return std::nullopt;
    UpdateOffer offer;
    // Only the JSON value true forces the update; the text "true", the number 1 or a missing field
    // leaves it optional.
    offer.forced = reply.value("force", Json()) == Json(true);
    offer.version = toQString(textOf(reply, "version"));
    QString url = toQString(textOf(reply, "macos_url"));
    if (url.isEmpty())
        url = AppConfig::downloadPage();
    offer.downloadUrl = QUrl(url);
    return offer;
}

UpdateDialog::UpdateDialog(const QString& language, const QString& version, bool forced, QUrl downloadUrl,
                           QWidget* parent)
    : QDialog(parent), m_forced(forced), m_downloadUrl(std::move(downloadUrl))
{
    const QString part = QStringLiteral("update");
    const QString heading = LedgioLocalizations::t(language, part, QStringLiteral("title"));
    setObjectName(QStringLiteral("updateDialog"));
    setModal(true);
    setWindowTitle(heading);
    setStyleSheet(QStringLiteral("QDialog#updateDialog { border-radius: 20px; }"));
    // Set before the dialog is first shown, since changing a window flag hides a window that is
    // already on screen.
    if (forced)
        setWindowFlag(Qt::WindowCloseButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(24, 24));
    titleRow->addWidget(icon);
    auto* title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("updateTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    const QString text = LedgioLocalizations::fill(LedgioLocalizations::t(language, part, QStringLiteral("message")),
                                                   {{QStringLiteral("{version}"), version}});
    auto* message = plainLabel(text, this, QStringLiteral("updateMessage"));
    message->setWordWrap(true);
    layout->addWidget(message);
    if (forced) {
        auto* required = new QLabel(LedgioLocalizations::t(language, part, QStringLiteral("forced")), this);
        required->setObjectName(QStringLiteral("updateForced"));
        LedgioTheme::setSheet(required, QStringLiteral("color: @danger; font-weight: bold; font-size: 9pt;"));
        layout->addWidget(required);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (!forced) {
        auto* later = new QPushButton(LedgioLocalizations::t(language, part, QStringLiteral("later")), this);
        later->setObjectName(QStringLiteral("updateLater"));
        connect(later, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(later);
    }
    auto* download = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown),
                                     LedgioLocalizations::t(language, part, QStringLiteral("download")), this);
    download->setObjectName(QStringLiteral("updateDownload"));
    connect(download, &QPushButton::clicked, this, [this]() { openDownload(); });
    buttons->addWidget(download);
    layout->addLayout(buttons);
}

bool UpdateDialog::openDownload()
{
    // A link from the service is opened only when it is a secure web address.
    if (!m_downloadUrl.isValid() || m_downloadUrl.scheme() != QLatin1String("https") || m_downloadUrl.host().isEmpty())
        return false;
    if (auto* launcher = PlatformRegistry::instance().find<UrlLauncher>(PluginKind::UrlLauncher))
        return launcher->openExternal(m_downloadUrl);
    return false;
}

void UpdateDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog answers Escape by calling reject(); a forced dialog stops the key before it gets
    // there.
    if (m_forced && event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closing the window comes through here as well, because QDialog's close handling calls reject()
// and keeps the window when it is still visible afterwards.
void UpdateDialog::reject()
{
    if (!m_forced)
        QDialog::reject();
}

QCoro::Task<UpdateDialog*> checkAndShowUpdate(QWidget* context, QString language)
{
    // The widget may be destroyed while the request runs; guard then turns null and no dialog is
    // made. The language is taken by value so that it lives in the coroutine's frame across the
    // wait.
    QPointer<QWidget> guard(context);
    const auto reply = co_await LedgioApi::checkForUpdate();
    if (!reply)
        co_return nullptr;
    const auto offer = updateOfferFrom(*reply);
    if (!offer || !guard)
        co_return nullptr;
    auto* dialog = new UpdateDialog(language, offer->version, offer->forced, offer->downloadUrl, guard);
    // open() returns without waiting for an answer and the dialog deletes itself once closed, so a
    // caller that keeps the returned pointer should hold it in a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_return dialog;
}

}  // namespace ledgio
