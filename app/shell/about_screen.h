#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>

namespace ledgio {

class AppState;

// Which application and version this is, who made it, and how to reach support.
class AboutScreen : public QWidget
{
    Q_OBJECT

public:
    explicit AboutScreen(AppState& state, QWidget* parent = nullptr);

    static QString versionText();  // "v1.0.84 (4084)"
    static QUrl whatsappUrl();
    static QUrl emailUrl();
    static QUrl websiteUrl();

    // Opens the address; when nothing can open it, a red bar offers to copy it.
    static QCoro::Task<> openUrl(QWidget* page, QString lang, QUrl url);
};

}  // namespace ledgio
