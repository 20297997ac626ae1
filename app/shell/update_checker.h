#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <QUrl>

class QWidget;

namespace ledgio {

// Offers a newer build, in the language of the application.
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    UpdateDialog(const QString& language, const QString& version, bool forced, QUrl downloadUrl,
                 QWidget* parent = nullptr);

    bool isForced() const { return m_forced; }
    const QUrl& downloadUrl() const { return m_downloadUrl; }

    // Opens the download link in the browser; only https links are opened.
    bool openDownload();

    // A forced update stays on screen.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_forced;
    QUrl m_downloadUrl;
};

// What the version reply calls for: nothing when the published build is not newer.
struct UpdateOffer
{
    QString version;
    bool forced = false;
    QUrl downloadUrl;
};
std::optional<UpdateOffer> updateOfferFrom(const Json& reply);

// Asks the service for the newest build and, when it is newer than this one
// and `context` is still shown, opens the update dialog over it. Gives the
// dialog it opened, or null.
QCoro::Task<UpdateDialog*> checkAndShowUpdate(QWidget* context, QString language);

}  // namespace ledgio
