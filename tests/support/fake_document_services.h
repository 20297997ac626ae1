#pragma once

#include "core/platform/printing.h"
#include "core/platform/share_sheet.h"
#include "core/platform/url_launcher.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QUrl>

namespace ledgio::test {

// Records what was sent to the printer; `answer` plays how it ends.
class FakePrinting : public Printing
{
public:
    QCoro::Task<PrintOutcome> printPdf(QByteArray pdf, QString jobName) override;

    QList<QPair<QByteArray, QString>> jobs;
    PrintOutcome answer = PrintOutcome::Printed;
};

// Records the files and texts offered for sharing.
class FakeShareSheet : public ShareSheet
{
public:
    QCoro::Task<> shareFile(QString path, QString subject) override;
    QCoro::Task<> shareText(QString text) override;

    QList<QPair<QString, QString>> files;
    QStringList texts;
};

// Opens nothing; `openable` lists the schemes some application handles.
class FakeUrlLauncher : public UrlLauncher
{
public:
    bool openExternal(const QUrl& url) override;
    bool canOpen(const QUrl& url) override;

    QSet<QString> openable;
    QList<QUrl> opened;
    bool openResult = true;
};

// Registers the three fakes and keeps them.
struct FakeDocumentServices
{
    FakeDocumentServices();

    std::shared_ptr<FakePrinting> printing;
    std::shared_ptr<FakeShareSheet> share;
    std::shared_ptr<FakeUrlLauncher> launcher;
};

}  // namespace ledgio::test
