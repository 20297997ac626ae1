/*
 * Shows the choices as a modal dialog; each coroutine finishes only once its dialog has closed.
 */
#include "share_dialog.h"

#include "plugin_texts.h"
#include "share_choices_dialog.h"

#include <QPointer>

namespace ledgio {

namespace {

void run(QPointer<ShareChoicesDialog> dialog)
{
    dialog->exec();
    // While exec() runs, a closing parent may delete the dialog; the QPointer is then null, and
    // deleting null does nothing.
    delete dialog.data();
}

}  // namespace

QCoro::Task<> ShareDialog::shareFile(QString path, QString subject)
{
    run(ShareChoicesDialog::forFile(path, subject, PluginTexts::dialogParent()));
    co_return;
}

QCoro::Task<> ShareDialog::shareText(QString text)
{
    run(ShareChoicesDialog::forText(text, PluginTexts::dialogParent()));
    co_return;
}

}  // namespace ledgio
