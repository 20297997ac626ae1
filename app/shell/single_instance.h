#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

namespace ledgio {

// Keeps one Ledgio process per data folder. The first start holds a lock
// file in the folder and listens on a local socket named after it; a later
// start finds the lock held, asks the first (through the socket) to show its
// window and ends before it opens a store or writes anything. A lock left by
// a process that died is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr char kLockFileName[] = "ledgio.lock";

    explicit SingleInstance(QString dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now holds the folder (it listens for later
    // starts from then on); false when another live process holds it.
    bool claim();
    bool holds() const { return m_holds; }

    // From a later start: asks the process that holds the folder to show
    // its window, trying for up to `waitMs` while it is still starting.
    // True when it was asked.
    bool askFirstToShow(int waitMs = 5000) const;

    // The name of the local socket of a data folder.
    static QString socketName(const QString& dataFolder);

    // Brings a main window back from the task bar and to the front.
    static void bringToFront(QWidget* window);

Q_SIGNALS:
    // A later start of the same data folder asked to see this process's window.
    void showRequested();

private:
    void listen();

    QString m_dataFolder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_holds = false;
};

}  // namespace ledgio
