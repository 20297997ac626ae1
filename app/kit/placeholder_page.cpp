/*
 * Fills a screen's place with its name at the top and the app's name and the translated title
 * centred below. The constructor does all the work: texts are looked up once, in the language the
 * state has then.
 */
#include "kit/placeholder_page.h"

#include "l10n/app_localizations.h"
#include "core/app_state.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ledgio {

PlaceholderPage::PlaceholderPage(const QString& screenName, const QString& titleKey, AppState& state,
                                 QWidget* parent)
    : QWidget(parent), m_screenName(screenName)
{
    setObjectName(screenName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // The screen's name sits at the leading edge: the right in Arabic.
    auto* name = new QLabel(screenName, this);
    name->setObjectName(QStringLiteral("screenName"));
    // Disabled only to draw the name in the muted colour of the palette.
    name->setEnabled(false);
    auto* top = new QHBoxLayout;
    top->addWidget(name);
    top->addStretch();
    layout->addLayout(top);
    // This stretch and the one at the end share the spare height equally, which keeps the two
    // centred labels in the middle of the room left.
    layout->addStretch();
    auto* appName = new QLabel(LedgioLocalizations::t(state.language(), QStringLiteral("app_name")), this);
    appName->setObjectName(QStringLiteral("appName"));
    appName->setAlignment(Qt::AlignCenter);
    QFont big = appName->font();
    big.setPointSize(28);
    big.setBold(true);
    appName->setFont(big);
    layout->addWidget(appName);
    auto* title = new QLabel(LedgioLocalizations::t(state.language(), titleKey), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont medium = title->font();
    medium.setPointSize(16);
    title->setFont(medium);
    layout->addWidget(title);
    layout->addStretch();
}

}  // namespace ledgio
