/*
 * Covers the life of a debt's picture: picking it, showing it small in a form, and viewing it full
 * size. pickDebtAttachment() runs as a coroutine through the source sheet and the file picker, and
 * hands back the path of a copy. AttachThumb and AttachChip are given such a path and open it
 * through openAttachmentViewer(), which pushes a page onto the navigator that holds the widget.
 * Thumbnail and viewer both decode through readPicture(), where a null image stands for every kind
 * of failure, so each draws a placeholder instead of reporting an error.
 */
#include "personal/screens/attachment.h"

#include "core/detached.h"
#include "core/image_store.h"
#include "core/platform/file_selector.h"
#include "core/platform/share_sheet.h"
#include "kit/app_dialog.h"
#include "kit/navigator.h"
#include "kit/snack.h"
#include "personal/add_debt_rules.h"
#include "personal/debt_format.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace ledgio {

namespace {

// Travels through Navigator::closeRoute() as a plain int inside a QVariant. Gallery is 0, which is
// also what toInt() gives for an empty QVariant, so a result has to be tested for presence before
// it is converted.
enum Source { Gallery = 0, Camera = 1 };

// Bare declarations with no selector, so each user puts them inside its own braces. They end in a
// semicolon so that more can follow, and a later declaration wins: AttachChip adds a radius of
// 10px after the 12px here. The @ names are theme colours, so the text has to go through
// LedgioTheme::setSheet().
const QString kTealPanel = QStringLiteral("background: @primaryTint; border: 1px solid @primaryLight; border-radius: 12px;");

// Builds a button whose words are child labels in a layout, because a QPushButton's own text
// cannot carry two lines in different styles. An empty subtitle leaves out the second label.
QPushButton* sourceTile(const QString& name, const QString& title, const QString& subtitle, bool highlighted,
                        QWidget* parent)
{
    auto* tile = new QPushButton(parent);
    tile->setObjectName(name);
    // Its words are labels inside it: a screen reader reads them from here.
    tile->setAccessibleName(title);
    tile->setAccessibleDescription(subtitle);
    tile->setCursor(Qt::PointingHandCursor);
    // QPushButton takes its size hint from its own text and icon, and this one has neither, so the
    // minimum height is what makes room for the labels: 48 for one line, 64 for two.
    tile->setMinimumHeight(subtitle.isEmpty() ? 48 : 64);
    LedgioTheme::setSheet(tile, highlighted ? QStringLiteral("QPushButton { %1 text-align: start; padding: 8px 14px; }").arg(kTealPanel)
                                    : QStringLiteral("QPushButton { background: @cardSubtle; border: 1px solid @border;"
                                                     " border-radius: 12px; padding: 8px 14px; }"));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(2);
    auto* heading = plainLabel(title, tile);
    QFont font = heading->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    LedgioTheme::setSheet(heading, QStringLiteral("color: %1; background: transparent; border: none;")
                               .arg(highlighted ? QStringLiteral("@primaryDeep") : QStringLiteral("@text")));
    // The mouse passes through the label, so a press on the words lands on the button beneath.
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto* sub = plainLabel(subtitle, tile);
        LedgioTheme::setSheet(sub, QStringLiteral("color: @mutedText; background: transparent; border: none;"));
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(sub);
    }
    return tile;
}

// The question of where the picture comes from.
QWidget* sourceSheet(const QString& lang)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("attachSourceSheet"));
    sheet->setMinimumWidth(360);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    AppDialog::addHandle(column, sheet);
    auto* title = plainLabel(dtr(lang, QStringLiteral("src_title")), sheet);
    QFont bold = title->font();
    bold.setBold(true);
    // Scales the font's own point size, so 10 pt becomes 12 pt. This needs a font sized in points:
    // pointSizeF() is -1 for one sized in pixels.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    column->addWidget(title);
    // The tiles close the sheet with a value and Cancel closes it without one;
    // pickDebtAttachment() tells an answer from a cancel by that.
    const auto closeWith = [sheet](int source) { Navigator::closeRoute(sheet, QVariant(source)); };
    auto* lastShot = sourceTile(QStringLiteral("sourceLastShot"), dtr(lang, QStringLiteral("src_last_shot")),
                                dtr(lang, QStringLiteral("src_last_shot_sub")), true, sheet);
    auto* camera = sourceTile(QStringLiteral("sourceCamera"), dtr(lang, QStringLiteral("src_camera")), {}, false, sheet);
    auto* gallery = sourceTile(QStringLiteral("sourceGallery"), dtr(lang, QStringLiteral("src_gallery")), {}, false, sheet);
    // This tile and the gallery tile both answer Gallery, so they lead to the same file picker and
    // differ only in look and wording.
    QObject::connect(lastShot, &QPushButton::clicked, sheet, [closeWith] { closeWith(Gallery); });
    QObject::connect(camera, &QPushButton::clicked, sheet, [closeWith] { closeWith(Camera); });
    QObject::connect(gallery, &QPushButton::clicked, sheet, [closeWith] { closeWith(Gallery); });
    column->addWidget(lastShot);
    column->addWidget(camera);
    column->addWidget(gallery);
    auto* cancel = new QPushButton(dtr(lang, QStringLiteral("cancel")), sheet);
    cancel->setObjectName(QStringLiteral("sourceCancel"));
    cancel->setFlat(true);
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { Navigator::closeRoute(sheet); });
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    return sheet;
}

// The picture, fitted to the widget at first, zoomed by the wheel up to
// five times and moved by dragging.
class PictureCanvas : public QWidget
{
public:
    PictureCanvas(QImage image, QWidget* parent) : QWidget(parent), m_image(std::move(image))
    {
        setObjectName(QStringLiteral("viewerCanvas"));
        setCursor(Qt::OpenHandCursor);
    }

    double zoom() const { return m_zoom; }
    // Scales around the picture's own centre, because the pan is kept in widget pixels and is not
    // scaled. The pan is clamped after the new zoom is set, since its limits depend on it: zooming
    // out pulls a moved picture back towards the middle.
    void zoomBy(double factor)
    {
        // Seven wheel steps of 1.25 from 1.0 give about 4.77; the eighth would give 5.96 and stops
        // at 5.0.
        m_zoom = std::clamp(m_zoom * factor, 1.0, 5.0);
        clampPan();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF shown = QSizeF(m_image.size()) * fitScale() * m_zoom;
        // Centred first, then moved by the pan. A picture larger than the widget gets a negative
        // corner: 1600 wide in 800 starts at -400.
        const QPointF topLeft = QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2) + m_pan;
        painter.drawImage(QRectF(topLeft, shown), m_image);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // The two factors are reciprocals, so a step in and a step out return to the same zoom
        // unless a limit was hit between them.
        zoomBy(event->angleDelta().y() > 0 ? 1.25 : 0.8);
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_drag = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
    // Mouse tracking is left off, so Qt sends moves only while a button is held and no pressed
    // flag is needed. The drag point follows the pointer, so each move adds only the latest step.
    // It also follows while the pan is stuck at its limit, so dragging back moves the picture at
    // once.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        m_pan += event->position() - m_drag;
        m_drag = event->position();
        clampPan();
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override { setCursor(Qt::OpenHandCursor); }
    // Zoomed in, the factor undoes the zoom: 2.5 times 1/2.5 is 1.0. At the fitted size it doubles
    // instead.
    void mouseDoubleClickEvent(QMouseEvent*) override { zoomBy(m_zoom > 1.0 ? 1.0 / m_zoom : 2.0); }
    // A new size changes both the fit and the room for panning. Qt repaints after a resize by
    // itself, so no update() is needed.
    void resizeEvent(QResizeEvent*) override { clampPan(); }

private:
    // Its own size, or smaller to fit.
    double fitScale() const
    {
        // A null image has zero width and height, and dividing by them must be avoided.
        if (m_image.isNull() || width() <= 0 || height() <= 0)
            return 1.0;
        // The smaller ratio wins so that both sides fit, and 1.0 keeps a small picture from being
        // enlarged. A 1600x900 picture in an 800x600 widget gives min(1, 0.5, 0.67) = 0.5.
        return std::min({1.0, double(width()) / m_image.width(), double(height()) / m_image.height()});
    }
    // Allows half of the overhang on each side, so no gap opens between the picture's edge and the
    // widget's. 1600x900 shown in 800x600 may move 400 sideways and 150 up or down; a side that
    // fits gets 0 and stays centred.
    void clampPan()
    {
        const QSizeF shown = QSizeF(m_image.size()) * fitScale() * m_zoom;
        const double maxX = std::max(0.0, (shown.width() - width()) / 2);
        const double maxY = std::max(0.0, (shown.height() - height()) / 2);
        m_pan.setX(std::clamp(m_pan.x(), -maxX, maxX));
        m_pan.setY(std::clamp(m_pan.y(), -maxY, maxY));
    }

    QImage m_image;
    // Multiplies the fitted scale, not the picture's own size, so 1.0 means fitted.
    double m_zoom = 1.0;
    // Offset from the centred position, in widget pixels.
    QPointF m_pan;
    // Where the pointer was at the press or the last move.
    QPointF m_drag;
};

// Returns a null image when the path is not usable or the decoding fails; callers test isNull().
QImage readPicture(const QString& path)
{
    if (!AddDebtRules::attachmentUsable(path))
        return {};
    QImageReader reader(path);
    // Applies the orientation stored in the file; without it, many phone photos would appear on
    // their side.
    reader.setAutoTransform(true);
    return reader.read();
}

QWidget* viewerPage(const QString& path, const QString& lang)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("attachmentViewer"));
    page->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the dark background on the page itself and off its children.
    page->setStyleSheet(QStringLiteral("#attachmentViewer { background: rgba(0, 0, 0, 242); }"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    auto* bar = new QHBoxLayout;
    auto* close = new QPushButton(dtr(lang, QStringLiteral("close")), page);
    close->setObjectName(QStringLiteral("viewerClose"));
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: bold; border: none; padding: 6px 10px; }"));
    QObject::connect(close, &QPushButton::clicked, page, [page] { Navigator::closeRoute(page); });
    bar->addWidget(close);
    bar->addStretch();
    // Decides only whether Share is enabled. A file that passes this check but does not decode
    // shows the broken picture and can still be shared.
    const bool usable = AddDebtRules::attachmentUsable(path);
    auto* share = new QPushButton(QStringLiteral("⤴"), page);
    share->setObjectName(QStringLiteral("viewerShare"));
    share->setToolTip(dtr(lang, QStringLiteral("share")));
    share->setAccessibleName(dtr(lang, QStringLiteral("share")));
    share->setFlat(true);
    share->setEnabled(usable);
    share->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 22px; border: none; padding: 4px 10px; }"
                                        " QPushButton:disabled { color: rgba(255, 255, 255, 80); }"));
    // The slot keeps its own copy of the path, since the caller's reference may be gone by the
    // time of the click.
    QObject::connect(share, &QPushButton::clicked, page, [path] {
        // Checked again: the file may have gone since the viewer opened.
        if (AddDebtRules::attachmentUsable(path))
            detached(ShareSheet::get().shareFile(path, QString()));
    });
    bar->addWidget(share);
    column->addLayout(bar);
    const QImage image = readPicture(path);
    if (image.isNull()) {
        auto* broken = new QLabel(QStringLiteral("🖼"), page);
        broken->setObjectName(QStringLiteral("brokenImage"));
        broken->setToolTip(dtr(lang, QStringLiteral("no_image")));
        broken->setAlignment(Qt::AlignCenter);
        broken->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 110); font-size: 96px;"));
        column->addWidget(broken, 1);
    } else {
        column->addWidget(new PictureCanvas(image, page), 1);
    }
    return page;
}

}  // namespace

// The language is taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<std::optional<QString>> pickDebtAttachment(QWidget* context, QString lang)
{
    // Turns null if the widget is destroyed while a dialog or picker is open, so it is tested
    // after a wait before the widget is used again.
    QPointer<QWidget> guard(context);
    const Navigator::Result source = co_await AppDialog::show(context, sourceSheet(lang));
    if (!guard || !source || source->toInt() != Gallery)
        co_return std::nullopt;  // cancelled, or the camera a desktop does not have
    const std::optional<QString> picked = co_await FileSelector::get().pickImage();
    if (!guard || !picked || picked->isEmpty())
        co_return std::nullopt;
    const QString copy = co_await persistPickedImage(*picked, QStringLiteral("debt_attach"));
    // Getting the picked path back means there is no separate copy, so it counts as a failure just
    // like an unusable file.
    if (copy == *picked || !AddDebtRules::attachmentUsable(copy)) {
        // The user's own file is never stored in its place.
        if (guard)
            showAppSnack(guard, SnackBar::coloured(dtr(lang, QStringLiteral("attach_failed")), SnackBar::kFailure));
        co_return std::nullopt;
    }
    // The guard is not tested on this way out, so a caller must check that its own widget still
    // exists before using the path.
    co_return copy;
}

// Does nothing when no navigator holds the context; the page is built only once one is found. The
// push is detached, so the call returns without waiting for the viewer to close.
void openAttachmentViewer(QWidget* context, const QString& path, const QString& lang)
{
    if (Navigator* navigator = Navigator::of(context))
        detached(navigator->push(viewerPage(path, lang)));
}

AttachButton::AttachButton(const QString& lang, std::function<void()> onClick, QWidget* parent)
    : QPushButton(dtr(lang, QStringLiteral("attach_btn")), parent)
{
    setObjectName(QStringLiteral("attachButton"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    LedgioTheme::setSheet(this, QStringLiteral("QPushButton { %1 color: @primaryDeep; font-weight: bold; padding: 10px; }"
                                 " QPushButton:disabled { color: @muted; }")
                      .arg(kTealPanel));
    // Calling an empty std::function throws, so a button without a handler has to be tested for.
    connect(this, &QPushButton::clicked, this, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
}

// The file is read once, here, so a different picture needs a new thumbnail. Remove only calls
// back; the file itself is not touched by this widget.
AttachThumb::AttachThumb(const QString& path, const QString& lang, std::function<void()> onRemove, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("attachThumb"));
    LedgioTheme::setSheet(this, QStringLiteral("#attachThumb { %1 }").arg(kTealPanel));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("attachPicture"));
    picture->setFixedSize(48, 60);
    picture->setAlignment(Qt::AlignCenter);
    const QImage image = readPicture(path);
    if (image.isNull()) {
        picture->setText(QStringLiteral("🖼"));
        picture->setProperty("placeholder", true);
        LedgioTheme::setSheet(picture, QStringLiteral("QLabel { background: @border; border-radius: 6px; color: @mutedText; }"));
    } else {
        // Scaled until it covers 48x60, then cut from the middle, so the picture is never
        // distorted. A 400x300 picture becomes 80x60, and 16 pixels go from each side.
        const QImage cover = image.scaled(48, 60, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        picture->setPixmap(QPixmap::fromImage(cover.copy((cover.width() - 48) / 2, (cover.height() - 60) / 2, 48, 60)));
        picture->setProperty("placeholder", false);
    }
    row->addWidget(picture);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = plainLabel(AddDebtRules::attachmentName(path), this, QStringLiteral("attachName"));
    // The name's length is ignored in the width, so a long file name cannot widen the form; the
    // label gets what the row has left.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setStyleSheet(QStringLiteral("background: transparent; border: none; font-weight: bold;"));
    texts->addWidget(name);
    auto* info = plainLabel(AddDebtRules::attachmentInfo(path), this, QStringLiteral("attachInfo"));
    LedgioTheme::setSheet(info, QStringLiteral("background: transparent; border: none; color: @mutedText;"));
    texts->addWidget(info);
    row->addLayout(texts, 1);
    auto* view = new QPushButton(dtr(lang, QStringLiteral("attach_view")), this);
    view->setObjectName(QStringLiteral("attachView"));
    view->setFlat(true);
    LedgioTheme::setSheet(view, QStringLiteral("QPushButton { color: @primaryDeep; background: transparent; border: none; padding: 4px 8px;"
                                       " font-weight: bold; }"));
    connect(view, &QPushButton::clicked, this, [this, path, lang] { openAttachmentViewer(this, path, lang); });
    row->addWidget(view);
    auto* remove = new QPushButton(dtr(lang, QStringLiteral("attach_remove")), this);
    remove->setObjectName(QStringLiteral("attachRemove"));
    remove->setFlat(true);
    LedgioTheme::setSheet(remove, QStringLiteral("QPushButton { color: @owe; background: transparent; border: none; padding: 4px 8px;"
                                         " font-weight: bold; }"));
    connect(remove, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove)
            onRemove();
    });
    row->addWidget(remove);
}

// The receipt flag only chooses the wording; both kinds open the same viewer.
AttachChip::AttachChip(const QString& path, const QString& lang, bool receipt, QWidget* parent)
    : QPushButton(dtr(lang, receipt ? QStringLiteral("view_receipt") : QStringLiteral("view_shot")), parent)
{
    setObjectName(QStringLiteral("attachChip"));
    setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(this, QStringLiteral("QPushButton { %1 color: @primaryDeep; padding: 3px 10px; border-radius: 10px; }").arg(kTealPanel));
    connect(this, &QPushButton::clicked, this, [this, path, lang] { openAttachmentViewer(this, path, lang); });
}

}  // namespace ledgio
