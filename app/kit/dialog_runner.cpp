/*
 * Turns a dialog's end into a value a coroutine can await. run() opens the dialog and suspends on
 * FinishedAwaiter, which stores the result and schedules the resumption; run() then schedules the
 * deletion and returns the result.
 */
#include "kit/dialog_runner.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace ledgio {

namespace {
// Waits for finished() or destroyed(), whichever comes first, and resumes
// the waiting coroutine from the event loop rather than from inside the
// dialog's own signal.
struct FinishedAwaiter
{
    QPointer<QDialog> dialog;
    std::optional<int> result;
    QMetaObject::Connection finished;
    QMetaObject::Connection destroyed;

    // With the dialog already gone there is no suspension, and the result stays empty.
    bool await_ready() const noexcept { return dialog.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto resume = [this, waiting](std::optional<int> value) {
            // Both connections go first: a destroyed() after finished() would otherwise resume the
            // same coroutine handle twice.
            QObject::disconnect(finished);
            QObject::disconnect(destroyed);
            result = value;
            QTimer::singleShot(0, QCoreApplication::instance(), [waiting] { waiting.resume(); });
        };
        finished = QObject::connect(dialog.data(), &QDialog::finished, QCoreApplication::instance(),
                                    [resume](int value) { resume(value); });
        destroyed = QObject::connect(dialog.data(), &QObject::destroyed, QCoreApplication::instance(),
                                     [resume] { resume(std::nullopt); });
    }

    std::optional<int> await_resume() const noexcept { return result; }
};
}  // namespace

QCoro::Task<std::optional<int>> DialogRunner::run(QDialog* dialogPtr)
{
    QPointer<QDialog> dialog(dialogPtr);
    if (!dialog)
        co_return std::nullopt;
    // Closing must not delete the dialog, as the caller still reads its fields.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const std::optional<int> result = co_await FinishedAwaiter{dialog, std::nullopt, {}, {}};
    // The dialog may have been destroyed during the wait; the QPointer is then null.
    if (dialog)
        dialog->deleteLater();
    co_return result;
}

}  // namespace ledgio
