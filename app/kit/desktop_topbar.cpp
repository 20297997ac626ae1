/*
 * Builds the header line of a dashboard: the mark and titles, the date, and two round buttons. The
 * row gives its two outer parts equal stretch, with the date between them. The badge on the bell
 * is the part that changes later: refreshBadge runs once at the end of the constructor and again
 * on each change of the shared unread count, and reads the count itself instead of the signal's
 * value.
 */
#include "kit/desktop_topbar.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/ledgio_notification_service.h"
#include "kit/glyph_icon.h"
#include "core/shown_dates.h"
#include "core/value_notifier.h"
#include "kit/elided_label.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {


// The picture cropped to fill a square with rounded corners.
QPixmap roundedCover(const QString& path, int side, int radius)
{
    QPixmap source(path);
    // A file that cannot be read as a picture gives a null pixmap, which the constructor takes as
    // a sign to fall back to the icon.
    if (source.isNull())
        return {};
    // Scales until the shorter side fills the square, then centres the rest outside it: a 200 x
    // 100 picture for a side of 48 becomes 96 x 48 and is drawn at x = (48 - 96) / 2 = -24, which
    // cuts 24 pixels off each side.
    source = source.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap out(side, side);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(0, 0, side, side, radius, radius);
    painter.setClipPath(clip);
    painter.drawPixmap((side - source.width()) / 2, (side - source.height()) / 2, source);
    return out;
}

// Takes the language part of the default locale's name, so "en_US" gives "en".
QString language()
{
    return QLocale().name().left(2);
}

}  // namespace

QString DesktopTopbar::dateStr(const QDate& date)
{
    return shownDay(date);
}

// Zero and negative counts give an empty text, which hides the badge; 99 is still written out and
// 100 is the first to become "99+".
QString DesktopTopbar::badgeText(int count)
{
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

DesktopTopbar::DesktopTopbar(const QIcon& icon, const QString& title, const QString& subtitle, const QDate& date,
                             std::function<void()> onNotifications, std::function<void()> onSettings,
                             const QString& logoPath, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopTopbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    // Start: logo or icon, title over subtitle.
    auto* start = new QHBoxLayout;
    start->setSpacing(12);
    auto* mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("topbarMark"));
    mark->setFixedSize(48, 48);
    mark->setAlignment(Qt::AlignCenter);
    const QString trimmedLogo = logoPath.trimmed();
    // A path that is blank, gone or a folder is ruled out here, before any picture is loaded.
    m_showsLogo = !trimmedLogo.isEmpty() && QFileInfo(trimmedLogo).isFile();
    const QPixmap logo = m_showsLogo ? roundedCover(trimmedLogo, 48, 10) : QPixmap();
    if (m_showsLogo && !logo.isNull()) {
        mark->setPixmap(logo);
    } else {
        // A file can exist and still not be a picture, so the flag is taken back: showsLogo() is
        // true only when a logo is really drawn.
        m_showsLogo = false;
        // Neither a logo nor an icon: the title stands alone.
        mark->setVisible(!icon.isNull());
        mark->setPixmap(icon.pixmap(28, 28));
        LedgioTheme::setSheet(mark, QStringLiteral("QLabel#topbarMark { background: @primary/30; border-radius: 12px; }"));
    }
    start->addWidget(mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* titleLabel = new ElidedLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("topbarTitle"));
    QFont big = titleLabel->font();
    big.setPointSize(16);
    big.setBold(true);
    titleLabel->setFont(big);
    auto* subtitleLabel = new ElidedLabel(subtitle, this);
    subtitleLabel->setObjectName(QStringLiteral("topbarSubtitle"));
    LedgioTheme::setSheet(subtitleLabel, QStringLiteral("color: @mutedText;"));
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    start->addLayout(texts);
    // The end part below has the same stretch, so spare width is shared between the two sides of
    // the date.
    row->addLayout(start, 1);

    // Middle: the date.
    row->addWidget(dateChip(date), 0, Qt::AlignCenter);

    // End: bell, then settings.
    auto* end = new QHBoxLayout;
    end->setSpacing(8);
    end->addStretch();
    const QString lang = language();
    m_bell = iconBtn(QStringLiteral("🔔"), QStringLiteral("topbarBell"),
                     LedgioLocalizations::t(lang, QStringLiteral("notifications")), std::move(onNotifications));
    // The badge is a child of the bell and in no layout, so refreshBadge has to place it by hand.
    m_badge = new QLabel(m_bell);
    m_badge->setObjectName(QStringLiteral("bellBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(m_badge, QStringLiteral("QLabel#bellBadge { background: @attention; color: black; border-radius: 9px;"
                                          " font-size: 8pt; font-weight: bold; padding: 0 4px; }"));
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    end->addWidget(m_bell);
    end->addWidget(iconBtn(QStringLiteral("⚙️"), QStringLiteral("topbarSettings"),
                           LedgioLocalizations::t(lang, QStringLiteral("settings")), std::move(onSettings)));
    row->addLayout(end, 1);

    // The top bar is the connection's context, so the shared notifier stops calling it once it is
    // deleted.
    connect(&LedgioNotificationService::unreadCount(), &ValueNotifier::valueChanged, this,
            &DesktopTopbar::refreshBadge);
    // The signal reports changes only, so the first count is fetched here; m_bell and m_badge must
    // exist by now.
    refreshBadge();
}

// Shows the day handed to the constructor; it does not move on at midnight by itself.
QWidget* DesktopTopbar::dateChip(const QDate& date)
{
    auto* chip = new QLabel(QStringLiteral("📅  ") + dateStr(date), this);
    chip->setObjectName(QStringLiteral("topbarDate"));
    LedgioTheme::setSheet(chip, QStringLiteral("QLabel#topbarDate { background: @chip; color: @ink; border-radius: 14px;"
                                       " padding: 4px 12px; }"));
    return chip;
}

// The tip doubles as the accessible name, as the button shows just an icon. An empty action is
// allowed and makes a click do nothing.
QToolButton* DesktopTopbar::iconBtn(const QString& glyph, const QString& name, const QString& tip,
                                    std::function<void()> action)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(GlyphIcon::make(glyph));
    button->setIconSize(QSize(22, 22));
    // The radius of 21 in the style below is half of this side and makes the button a circle; the
    // two must change together.
    button->setFixedSize(42, 42);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(button, QStringLiteral("QToolButton { background: @chip; border: none; border-radius: 21px; }"
                                         "QToolButton:hover { background: @chipHover; }")
                          + LedgioTheme::toolButtonFocusRing());
    connect(button, &QToolButton::clicked, this, [action] {
        if (action)
            action();
    });
    return button;
}

void DesktopTopbar::refreshBadge()
{
    const QString text = badgeText(LedgioNotificationService::unreadCount().number());
    m_badge->setText(text);
    m_badge->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        m_badge->adjustSize();
        // At least as wide as its height of 18, so one digit sits in a circle. The right edge
        // stays on the bell's: on a bell 42 wide, a width of 18 starts at 24 and one of 28 at 14.
        const int w = qMax(18, m_badge->sizeHint().width());
        m_badge->setGeometry(m_bell->width() - w, 0, w, 18);
        m_badge->raise();
    }
}

}  // namespace ledgio
