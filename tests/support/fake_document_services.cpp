/*
 * Each fake notes its arguments and finishes at once with a preset result, so no test waits on a
 * device or a dialog.
 */
#include "support/fake_document_services.h"

namespace ledgio::test {

QCoro::Task<PrintOutcome> FakePrinting::printPdf(QByteArray pdf, QString jobName)
{
    jobs.append({pdf, jobName});
    co_return answer;
}

QCoro::Task<> FakeShareSheet::shareFile(QString path, QString subject)
{
    files.append({path, subject});
    co_return;
}

QCoro::Task<> FakeShareSheet::shareText(QString text)
{
    texts << text;
    co_return;
}

bool FakeUrlLauncher::openExternal(const QUrl& url)
{
    // Recorded even when `openResult` makes the call report failure.
    opened << url;
    return openResult;
}

bool FakeUrlLauncher::canOpen(const QUrl& url)
{
    // Compares the bare scheme in lower case: "mailto:a@b" needs "mailto" in the set.
    return openable.contains(url.scheme());
}

FakeDocumentServices::FakeDocumentServices()
    : printing(std::make_shared<FakePrinting>()),
      share(std::make_shared<FakeShareSheet>()),
      launcher(std::make_shared<FakeUrlLauncher>())
{
    // Registry and struct share the same objects, so tests see what the application's calls
    // recorded.
    auto& registry = PlatformRegistry::instance();
    registry.registerPlugin(PluginKind::Printing, printing);
    registry.registerPlugin(PluginKind::Share, share);
    registry.registerPlugin(PluginKind::UrlLauncher, launcher);
}

}  // namespace ledgio::test
