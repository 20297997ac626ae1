#include "seller/screens/staff_home_bar.h"

#include "core/app_state.h"
#include "core/number_text.h"
#include "kit/glyph_icon.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace ledgio {

StaffHomeBar::StaffHomeBar(AppState& state, const QString& roleText, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("staffHomeBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#staffHomeBar { background: %1; } QWidget#staffHomeBar QLabel { color: white; }")
                      .arg(QColor(LedgioTheme::kTeal).name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    auto* emblem = new QLabel(this);
    emblem->setPixmap(GlyphIcon::make(QStringLiteral("🏪"), Qt::white).pixmap(28, 28));
    layout->addWidget(emblem);
    auto* name = new QLabel(isolatedText(state.currentUserName()), this);
    name->setObjectName(QStringLiteral("signedInName"));
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(name);
    auto* role = new QLabel(roleText, this);
    role->setTextFormat(Qt::PlainText);
    layout->addWidget(role);
    layout->addStretch();
    m_signOut = new QPushButton(
            LedgioLocalizations::t(state.language(), QStringLiteral("seller_home"), QStringLiteral("logout")), this);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setIcon(GlyphIcon::make(QStringLiteral("⎋"), Qt::white));
    m_signOut->setMinimumHeight(34);
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        if (m_signOut->isEnabled())
            signOut();
    });
    layout->addWidget(m_signOut);
}

QCoro::Task<> StaffHomeBar::signOut()
{
    QPointer<StaffHomeBar> self(this);
    m_signOut->setEnabled(false);
    try {
        co_await m_state.setLoggedIn(false);
    } catch (...) {
    }
    // The root screen normally replaces this home; if it is still here the
    // button works again.
    if (self)
        m_signOut->setEnabled(true);
}

}  // namespace ledgio
