#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ledgio {

class HttpClient;

// The bearer grant that authorises both clients of the service, kept in the
// secure store under "link_grant".
class SyncAuth
{
public:
    static constexpr char kGrantKey[] = "link_grant";

    // Reads the grant into memory; moves a grant that older versions kept in
    // the preferences into the secure store.
    static QCoro::Task<> loadGrant();
    // An empty text counts as none; none removes the stored grant.
    static QCoro::Task<> saveGrant(QString grant);
    static std::optional<QString> grant();

    // Adds "Authorization: Bearer <grant>" to each request while a grant is held.
    static void attach(HttpClient& client);
};

}  // namespace ledgio
