/*
 * Paints a rounded gradient in the accent colour and places a logo square and the shop's name on
 * it. The constructor decides once what there is to show and builds the labels for it; the flags
 * it sets are then read by paintEvent and the getters. A later change of name or logo therefore
 * needs a new banner.
 */
#include "kit/dashboard_header_banner.h"

#include "kit/glyph_icon.h"
#include "core/number_text.h"
#include "kit/plain_label.h"

#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ledgio {

DashboardHeaderBanner::DashboardHeaderBanner(const QString& shopName, const QString& logoPath, const QColor& accent,
                                             QWidget* parent)
    : QWidget(parent), m_accent(accent)
{
    setObjectName(QStringLiteral("dashboardHeaderBanner"));
    const QString name = shopName.trimmed();
    const QString logo = logoPath.trimmed();
    QPixmap picture;
    // A path to a folder or a missing file is passed over, and a file that does not load as an
    // image leaves the picture null, so both count as having no logo.
    if (!logo.isEmpty() && QFileInfo(logo).isFile())
        picture = QPixmap(logo);
    m_showsLogo = !picture.isNull();
    m_showsName = !name.isEmpty();
    m_empty = !m_showsLogo && !m_showsName;
    // Nothing more is built for an empty banner, and paintEvent returns early on the same flag.
    if (m_empty) {
        setFixedHeight(0);
        hide();
        return;
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 18, 16, 18);
    column->setSpacing(10);
    auto* mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("bannerLogo"));
    mark->setFixedSize(64, 64);
    mark->setAlignment(Qt::AlignCenter);
    if (m_showsLogo) {
        // The picture is scaled to cover the square and its overhang is cut evenly: 200 by 100
        // becomes 128 by 64, is drawn at x = -32 and loses 32 pixels on either side.
        const QPixmap cover = picture.scaled(64, 64, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPixmap rounded(64, 64);
        // A new pixmap has undefined contents, so without this the corners outside the clip could
        // show noise.
        rounded.fill(Qt::transparent);
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(0, 0, 64, 64, 14, 14);
        painter.setClipPath(clip);
        painter.drawPixmap((64 - cover.width()) / 2, (64 - cover.height()) / 2, cover);
        painter.end();
        mark->setPixmap(rounded);
    } else {
        // Reached only with a name and no usable logo: a white glyph on a translucent square of
        // the same size.
        mark->setPixmap(GlyphIcon::make(QStringLiteral("🏪"), Qt::white).pixmap(36, 36));
        mark->setStyleSheet(QStringLiteral("QLabel#bannerLogo { background: rgba(255,255,255,56); border-radius: 14px; }"));
    }
    column->addWidget(mark, 0, Qt::AlignHCenter);
    if (m_showsName) {
        auto* title = plainLabel(QString(), this, QStringLiteral("bannerName"));
        wrapWithin(title);
        title->setAlignment(Qt::AlignCenter);
        QFont bold = title->font();
        bold.setBold(true);
        bold.setPointSize(15);
        title->setFont(bold);
        title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        // At most two lines; a longer name ends with an ellipsis.
        const QFontMetrics metrics(bold);
        QString shown = name;
        const int lineWidth = 560;
        // The limit is an estimate from a fixed line width, not the banner's real one: a name
        // wider than 1120 pixels is shortened. The width of the ellipsis is taken off on top,
        // which leaves some slack for the line break.
        if (metrics.horizontalAdvance(name) > 2 * lineWidth)
            shown = metrics.elidedText(name, Qt::ElideRight, 2 * lineWidth - metrics.horizontalAdvance(QStringLiteral("…")));
        title->setText(isolatedText(shown));
        // The tooltip carries the full name, also when the label shows it shortened.
        title->setToolTip(isolatedText(name));
        title->setMaximumHeight(metrics.lineSpacing() * 2 + 4);
        column->addWidget(title);
    }
}

void DashboardHeaderBanner::paintEvent(QPaintEvent*)
{
    if (m_empty)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The height is read at each paint, so the fade to 78 percent opacity always ends at the
    // bottom edge.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, m_accent);
    QColor faded = m_accent;
    faded.setAlphaF(0.78);
    gradient.setColorAt(1, faded);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(shape, gradient);
}

}  // namespace ledgio
