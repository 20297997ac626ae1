#include "support/screen_test_kit.h"

#include "providers/app_state.h"
#include "services/local_db.h"
#include "support/test_platform.h"

#include <QLabel>

namespace ledgio::test {

std::unique_ptr<AppState> startEnglishState()
{
    await(LocalDb::instance().initAndMigrate());
    auto state = std::make_unique<AppState>();
    await(state->loadPreferences());
    await(state->setLanguage(QStringLiteral("en")));
    return state;
}

QString snackTextIn(const QWidget* window)
{
    auto* text = window->findChild<QLabel*>(QStringLiteral("appSnackText"));
    return text ? text->text() : QString();
}

}  // namespace ledgio::test
