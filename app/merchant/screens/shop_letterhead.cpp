/*
 * Draws the shop's letterhead as a tinted frame with the logo beside a column of name, address,
 * phone and WhatsApp number. The constructor reads the trimmed values once and adds a widget just
 * for those that are present, so a changed shop needs a new instance. Texts pass through direction
 * helpers before they reach a label, which keeps mixed Arabic and Latin content in order. The
 * static functions for the logo test and the rounded picture need no instance, and the branding
 * sheet uses them for its preview.
 */
#include "merchant/screens/shop_letterhead.h"

#include "merchant/shop_info.h"
#include "core/platform/folders.h"
#include "kit/pdf_document_writer.h"
#include "core/file_io.h"
#include "core/number_text.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ledgio {

namespace {

constexpr int kLogoSide = 44;

// The user's text reads in the screen's direction and keeps its numbers
// and Latin words in their own order; its own bidi controls are dropped and
// the whole is isolated.
QString readable(const QString& text, bool rightToLeft)
{
    // Controls are removed before the isolate is added, because a stray closing control in the
    // text would end the isolate early. The mark put in front lies outside it and, as the first
    // strong character, sets the direction of the whole line.
    const QString plain = withoutBidiControls(text);
    return rightToLeft ? QChar(0x200F) + (QChar(0x2068) + PdfDocumentWriter::isolateLtrRuns(plain) + QChar(0x2069))
                       : QChar(0x200E) + isolatedText(plain);
}

// A phone number reads left to right in every language.
QString number(const QString& text, bool rightToLeft)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so "+222 12 34" keeps its groups
    // in order inside a right-to-left line.
    return (rightToLeft ? QChar(0x200F) : QChar(0x200E)) + (QChar(0x2066) + withoutBidiControls(text) + QChar(0x2069));
}

QLabel* line(const QString& text, QWidget* parent, bool bold)
{
    auto* label = plainLabel(text, parent);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    } else {
        LedgioTheme::setSheet(label, QStringLiteral("color: @textSecondary;"));
    }
    return label;
}

}  // namespace

// One value that is not blank is enough; values made of spaces count as empty.
bool ShopLetterhead::hasContent(const Record& shop)
{
    for (const char* key : ShopInfo::kKeys) {
        if (!ShopInfo::trimmed(shop, key).isEmpty())
            return true;
    }
    return false;
}

bool ShopLetterhead::logoShown(const QString& path)
{
    return isDocumentsFile(path);
}

// Fills a square without distortion: the picture is scaled until it covers the square, then cut
// around its centre. A 200 by 100 picture with side 44 becomes 88 by 44, and the copy starts at x
// 22, y 0. A file that cannot be read gives a null pixmap.
QPixmap ShopLetterhead::roundedPicture(const QString& path, int side, double radius)
{
    QImage source(path);
    if (source.isNull())
        return {};
    const QImage filled = source.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage cropped = filled.copy((filled.width() - side) / 2, (filled.height() - side) / 2, side, side);
    QPixmap out(side, side);
    // A new pixmap has undefined content, and the corners outside the clip are never painted, so
    // they must be cleared here.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, cropped);
    return out;
}

ShopLetterhead::ShopLetterhead(const Record& shop, bool rightToLeft, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("shopHeader"));
    LedgioTheme::setSheet(this, QStringLiteral("QFrame#shopHeader { background: @primaryTint; border-radius: 10px; }"));
    const QString logo = ShopInfo::trimmed(shop, "logo");
    const QString name = ShopInfo::trimmed(shop, "name");
    const QString address = ShopInfo::trimmed(shop, "address");
    const QString phone = ShopInfo::trimmed(shop, "phone");
    const QString whatsapp = ShopInfo::trimmed(shop, "whatsapp");

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    if (logoShown(logo)) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("shopLogo"));
        picture->setPixmap(roundedPicture(logo, kLogoSide, 8));
        // Keeps the logo's place square even when the pixmap is null.
        picture->setFixedSize(kLogoSide, kLogoSide);
        row->addWidget(picture, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    if (!name.isEmpty())
        column->addWidget(line(readable(name, rightToLeft), this, true));
    if (!address.isEmpty()) {
        // Created empty because the elision needs the font metrics of the label itself.
        auto* label = line(QString(), this, false);
        label->setObjectName(QStringLiteral("shopAddress"));
        // The address is shortened before the direction marks are added; cutting afterwards could
        // drop the closing one. The text gets 600 pixels and the label 620, which leaves a little
        // room.
        label->setText(readable(label->fontMetrics().elidedText(address, Qt::ElideRight, 600), rightToLeft));
        label->setMaximumWidth(620);
        column->addWidget(label);
    }
    if (!phone.isEmpty())
        column->addWidget(line(number(phone, rightToLeft), this, false));
    if (!whatsapp.isEmpty())
        column->addWidget(line(number(QStringLiteral("WhatsApp: ") + whatsapp, rightToLeft), this, false));
    row->addLayout(column, 1);
}

}  // namespace ledgio
