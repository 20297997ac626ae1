/*
 * Draws the bar at the top of a staff home, with an emblem, the signed-in name, the role and a
 * sign-out button. setTitle() can turn the name and role into a single title that is cut to fit
 * whenever the bar is resized. A click on the button runs signOut(), which asks for confirmation
 * if a question was set and then leaves the work to endSession(). The bar may be destroyed while
 * either of them waits, so the code after a wait relies on guarded pointers and local copies.
 */
#include "seller/screens/staff_home_bar.h"

#include "core/app_state.h"
#include "core/number_text.h"
#include "kit/app_dialog.h"
#include "kit/glyph_icon.h"
#include "kit/plain_label.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"
#include "seller/seller_sign_in.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace ledgio {

StaffHomeBar::StaffHomeBar(AppState& state, const QString& roleText, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("staffHomeBar"));
    // A QWidget subclass paints a style sheet background only with this attribute; without it the
    // white words would lose their coloured bar.
    setAttribute(Qt::WA_StyledBackground);
    LedgioTheme::setSheet(this, QStringLiteral("QWidget#staffHomeBar { background: @primary; } QWidget#staffHomeBar QLabel { color: white; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    m_emblem = new QLabel(this);
    m_emblem->setPixmap(GlyphIcon::make(QStringLiteral("🏪"), Qt::white).pixmap(28, 28));
    layout->addWidget(m_emblem);
    auto* name = m_name = boldPlainLabel(isolatedText(state.currentUserName()), this, QStringLiteral("signedInName"));
    layout->addWidget(name);
    m_role = plainLabel(roleText, this, QStringLiteral("staffTitle"));
    layout->addWidget(m_role);
    layout->addStretch();
    m_signOut = new QPushButton(
            LedgioLocalizations::t(state.language(), QStringLiteral("seller_home"), QStringLiteral("logout")), this);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setIcon(GlyphIcon::make(QStringLiteral("⎋"), Qt::white));
    m_signOut->setMinimumHeight(34);
    m_signOut->setToolTip(m_signOut->text());
    // White on the teal bar, as the title beside it.
    m_signOut->setStyleSheet(QStringLiteral(
            "QPushButton#signOutButton { color: white; background: rgba(255,255,255,0.14); border: 1px solid "
            "rgba(255,255,255,0.55); border-radius: 8px; padding: 4px 12px; } "
            "QPushButton#signOutButton:hover { background: rgba(255,255,255,0.24); } "
            "QPushButton#signOutButton:disabled { color: rgba(255,255,255,0.6); }"));
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        if (m_signOut->isEnabled())
            signOut();
    });
    layout->addWidget(m_signOut);
}

// Replaces the name and role with one title, reusing the role's label for it. It may be called
// again: the stretch is then already gone, the loop finds none, and only the title and emblem
// change.
void StaffHomeBar::setTitle(const QString& title, const QString& emblem)
{
    m_title = title;
    m_name->hide();
    QFont bold = m_role->font();
    bold.setBold(true);
    m_role->setFont(bold);
    // With an ignored width the label doesn't claim room for its text, so a long title can't force
    // the bar wider and shortening it doesn't disturb the layout.
    m_role->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The title takes the room the stretch held, up to the sign-out button.
    auto* row = static_cast<QHBoxLayout*>(layout());
    for (int i = 0; i < row->count(); ++i) {
        if (row->itemAt(i)->spacerItem()) {
            // takeAt() hands the item over to the caller, hence the delete. The loop stops there,
            // as the indexes after it have shifted.
            delete row->takeAt(i);
            break;
        }
    }
    row->setStretchFactor(m_role, 1);
    // The full title stays available here, since the visible text may be cut.
    m_role->setAccessibleName(title);
    m_role->setToolTip(title);
    m_emblem->setPixmap(GlyphIcon::make(emblem, Qt::white).pixmap(28, 28));
    elideTitle();
}

// The question is optional. While it is empty, signOut() goes ahead without asking.
void StaffHomeBar::setSignOutQuestion(const QString& question, const QString& cancelText)
{
    m_question = question;
    m_cancelText = cancelText;
}

void StaffHomeBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideTitle();
}

// Always cuts from the full m_title and not from the label's text, so words return when the bar
// widens. Before the label has a width, half the bar is used: 600 gives 300, while a bar of 60
// gives 30, which is raised to the minimum of 40. A null title means setTitle() was not used, and
// the role text is left alone.
void StaffHomeBar::elideTitle()
{
    if (m_title.isNull())
        return;
    const int room = m_role->width() > 0 ? m_role->width() : width() / 2;
    m_role->setText(m_role->fontMetrics().elidedText(m_title, Qt::ElideRight, std::max(room, 40)));
}

QCoro::Task<> StaffHomeBar::signOut()
{
    QPointer<StaffHomeBar> self(this);
    // Disabled before the question appears, so that further clicks can't open a second one. A
    // refusal enables it again.
    m_signOut->setEnabled(false);
    if (!m_question.isEmpty()) {
        const bool yes = co_await AppDialog::confirm(this, QString(), m_question, m_cancelText, m_signOut->text(), false);
        if (!self)
            co_return;
        if (!yes) {
            m_signOut->setEnabled(true);
            co_return;
        }
    }
    co_await endSession(m_state, m_signOut);
}

// Uses its arguments only, never the bar's members, because signing out may remove the bar before
// the wait is over.
QCoro::Task<> StaffHomeBar::endSession(AppState& state, QPointer<QPushButton> button)
{
    if (button)
        button->setEnabled(false);
    // The window outlives this home, which the root screen replaces.
    const QPointer<QWidget> window = button ? button->window() : nullptr;
    // Read before signing out, so a failure is told in the language that was in use when the
    // button was clicked.
    const QString language = state.language();
    const ServiceOutcome<> ended = co_await SellerSignIn::signOut(state);
    if (!ended.ok() && window)
        showAppSnack(window, SnackBar::coloured(LedgioLocalizations::t(language, QStringLiteral("seller_home.sign_out_not_saved")),
                                                SnackBar::kFailure));
    // If the home is still here the button works again.
    if (button)
        button->setEnabled(true);
}

}  // namespace ledgio
