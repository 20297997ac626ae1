#pragma once

#include <QObject>
#include <QString>

namespace ledgio {

// How far the opening of a store written by an earlier version has come in
// moving its long lists to rows of their own, for the start screen. Told
// from the stores' worker as each list is begun: `done` of `total` lists
// are moved, and `done == total` once the store is ready.
class StoreMoveProgress : public QObject
{
    Q_OBJECT

public:
    static StoreMoveProgress& instance();

    // On any thread.
    void tell(const QString& store, const QString& list, int done, int total);

Q_SIGNALS:
    // `list` is the list being moved, empty once all are.
    void moving(const QString& store, const QString& list, int done, int total);

private:
    StoreMoveProgress() = default;
};

}  // namespace ledgio
