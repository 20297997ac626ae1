#pragma once

#include <QString>
#include <QTemporaryDir>

namespace ledgio::bench {

// The stores and preferences of a benchmark, in a folder of their own that
// goes away with this object: registers the platform services they need and
// opens the stores. Make one after the application object.
class BenchStore
{
public:
    BenchStore();
    // Over the stores of another benchmark process, in `folder`.
    explicit BenchStore(const QString& folder);

    QString folder() const { return m_folder; }

    // The owner of this computer signed in to the section ("merchant",
    // "personal", "institution" with its `institutionType`), in English,
    // with the first send of the stores behind him: a start of the program
    // over these stores opens that section and syncs. The account's
    // workspace.
    static QString signInOwner(const QString& section, const QString& institutionType = {});

private:
    void open();

    QTemporaryDir m_dir;
    QString m_folder;
};

}  // namespace ledgio::bench
