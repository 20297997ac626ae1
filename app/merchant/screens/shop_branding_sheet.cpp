/*
 * Edits the shop's letterhead details in a scrolling sheet and redraws a small invoice preview at
 * every change. The fields start from a copy of the shop record, and the logo path lives in a
 * shared string that the redraw, the remove button, the unsaved-change test and the asynchronous
 * logo pick all use. Nothing reaches the shop record before the save button is clicked; that
 * handler writes the five values, calls the caller's callback and closes the sheet. Work that
 * resumes after a wait first checks that the sheet still exists, since the redraw uses its widgets
 * through plain pointers.
 */
#include "merchant/screens/shop_branding_sheet.h"
#include "kit/plain_label.h"

#include "kit/theme.h"
#include "core/detached.h"

#include "core/image_store.h"
#include "core/platform/file_selector.h"
#include "kit/desktop_layout.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/unsaved_input.h"
#include "l10n/app_localizations.h"
#include "merchant/merchant_lists.h"
#include "merchant/screens/line_editor_kit.h"
#include "merchant/screens/shop_letterhead.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ledgio {

namespace {


using Kit = LineEditorKit;

// A frameless scrolling area that asks for the whole height of what it
// holds: the sheet takes that height where the window has it, and scrolls
// where it has not, so nothing in it is squeezed or cut.
class FittingScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // QScrollArea caps its own hint at a size based on the font, which would make the sheet scroll
    // too early. Here the larger of hint and minimum is taken on each axis: content hinting 300 by
    // 700 with a minimum width of 380 asks for 380 by 700, plus the width of the vertical bar so
    // that the bar covers no field.
    QSize sizeHint() const override
    {
        const QSize inner = widget() ? widget()->sizeHint().expandedTo(widget()->minimumSize()) : QSize();
        return inner + QSize(verticalScrollBar()->sizeHint().width(), 0);
    }
    // The width may not go below what the content needs, because the sheet turns the horizontal
    // bar off and could not scroll sideways. The height may shrink to 120, and the vertical bar
    // takes over from there.
    QSize minimumSizeHint() const override
    {
        const QSize inner = widget() ? widget()->minimumSizeHint().expandedTo(widget()->minimumSize()) : QSize();
        return {inner.width() + verticalScrollBar()->sizeHint().width(), 120};
    }
};

// The logo pick of the branding sheet: a copy in the documents folder
// becomes the sheet's logo; a cancelled pick or a failed copy changes nothing.
QCoro::Task<> pickLogo(QPointer<QWidget> sheet, std::shared_ptr<QString> logoPath, std::function<void()> redraw)
{
    // Without a registered file selector the click does nothing.
    auto* selector = PlatformRegistry::instance().find<FileSelector>(PluginKind::FileSelector);
    if (!selector)
        co_return;
    const auto picked = co_await selector->pickImage();
    // The user may close the sheet while the selector is open, so the guard is tested again after
    // each wait.
    if (!picked || !sheet)
        co_return;
    const QString copy = co_await persistPickedPicture(*picked, QStringLiteral("shop_logo"), QSize(800, 800), 85);
    // Getting the picked path back means that no copy was made. The logo then stays as it was, so
    // the sheet never points at the user's original file.
    if (!sheet || copy == *picked)
        co_return;
    *logoPath = copy;
    redraw();
}

}  // namespace

// The parameters are taken by value because this is a coroutine: it outlives the caller's
// statement, and references could dangle while the sheet is open.
QCoro::Task<> ShopBrandingSheet::show(QWidget* context, QPointer<MerchantLists> lists, QString language,
                                      std::function<void()> saved)
{
    if (!lists)
        co_return;
    // A copy, so the fields are filled from one state of the shop and nothing typed touches the
    // live record.
    const Record shop = lists->shop;
    // Held through a shared pointer because the lambdas below capture by value. Each of them would
    // otherwise own a separate string, and a new logo set by one would stay unseen by the others.
    // It also keeps the string alive for a pick that ends after the sheet has closed.
    auto logoPath = std::make_shared<QString>(toQString(textOf(shop, "logo")));

    co_await showAdaptiveSheet(context, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("shopSettingsSheet"));
        // Its fields scroll under Cancel and Save, which stay in sight.
        content->setProperty("scrollsItself", true);
        auto* outer = new QVBoxLayout(content);
        outer->setContentsMargins(0, 0, 0, 20);
        auto* scroll = new FittingScrollArea(content);
        scroll->setObjectName(QStringLiteral("shopSettingsScroll"));
        // Lets the fields follow the width of the scrolling area instead of staying at their
        // hinted size.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* fields = new QWidget(scroll);
        fields->setObjectName(QStringLiteral("shopSettingsFields"));
        fields->setMinimumWidth(380);
        auto* column = new QVBoxLayout(fields);
        column->setContentsMargins(20, 8, 20, 8);
        outer->addWidget(scroll, 1);
        column->addWidget(
                boldPlainLabel(LedgioLocalizations::t(language, QStringLiteral("shop_branding")), fields));
        auto* hint = plainLabel(LedgioLocalizations::t(language, QStringLiteral("shop_branding_hint")), fields);
        LedgioTheme::setSheet(hint, QStringLiteral("color: @slateSoft;"));
        column->addWidget(hint);

        auto* logoButton = new QToolButton(fields);
        logoButton->setObjectName(QStringLiteral("logoButton"));
        logoButton->setFixedSize(110, 110);
        logoButton->setIconSize(QSize(106, 106));
        logoButton->setAutoRaise(true);
        logoButton->setToolTip(LedgioLocalizations::t(language, QStringLiteral("tap_to_change")));
        logoButton->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("tap_to_change")));
        auto* logoCaption = plainLabel(QString(), fields);
        logoCaption->setAlignment(Qt::AlignCenter);
        auto* removeLogo = new QPushButton(LedgioLocalizations::t(language, QStringLiteral("remove_logo")), fields);
        removeLogo->setObjectName(QStringLiteral("removeLogoButton"));
        LedgioTheme::setSheet(removeLogo, QStringLiteral("color: @dangerText;"));
        column->addWidget(logoButton, 0, Qt::AlignHCenter);
        column->addWidget(logoCaption);
        column->addWidget(removeLogo, 0, Qt::AlignHCenter);

        // This helper and the next capture by reference, which holds only because they are called
        // while the sheet is being built. The handlers connected further down run later and
        // therefore capture by value.
        auto section = [&](const QString& text) {
            auto* label = boldPlainLabel(text, fields);
            LedgioTheme::setSheet(label, QStringLiteral("color: @primary;"));
            column->addWidget(label);
        };
        // The same translation serves as placeholder and accessible name. The line edit is
        // returned so that the redraw and the save handler can read it.
        auto input = [&](const char* key, const char* objectName, const std::string& value) {
            auto* line = new QLineEdit(toQString(value), fields);
            line->setObjectName(QLatin1String(objectName));
            line->setPlaceholderText(LedgioLocalizations::t(language, key));
            line->setAccessibleName(LedgioLocalizations::t(language, key));
            column->addWidget(line);
            return line;
        };
        section(LedgioLocalizations::t(language, QStringLiteral("shop_name")));
        auto* nameInput = input("shop_name", "shopNameInput", textOf(shop, "name"));
        section(LedgioLocalizations::t(language, QStringLiteral("shop_phone")) + QStringLiteral(" / ")
                + LedgioLocalizations::t(language, QStringLiteral("shop_address")));
        auto* phoneInput = input("shop_phone", "shopPhoneInput", textOf(shop, "phone"));
        auto* addressInput = input("shop_address", "shopAddressInput", textOf(shop, "address"));
        // Each field keeps a visible label once something is typed in it.
        section(LedgioLocalizations::t(language, QStringLiteral("shop_whatsapp")));
        auto* whatsappInput = input("shop_whatsapp", "shopWhatsAppInput", textOf(shop, "whatsapp"));
        section(LedgioLocalizations::t(language, QStringLiteral("invoice_preview")));
        auto* preview = new QFrame(fields);
        preview->setObjectName(QStringLiteral("invoicePreview"));
        // The rule names the frame by its object name, so the border is not inherited by the
        // labels inside it, which are QFrames too.
        LedgioTheme::setSheet(preview, QStringLiteral("QFrame#invoicePreview { border: 1px solid @rule; border-radius: 8px; }"));
        auto* previewLayout = new QVBoxLayout(preview);
        auto* previewText = plainLabel(QString(), preview);
        previewText->setObjectName(QStringLiteral("invoicePreviewText"));
        previewText->setWordWrap(true);
        auto* previewLogo = new QLabel(preview);
        auto* previewRow = new QHBoxLayout;
        previewRow->addWidget(previewLogo);
        previewRow->addWidget(previewText, 1);
        previewLayout->addLayout(previewRow);
        column->addWidget(preview);

        // Rebuilds everything that depends on the logo or the typed text, from the current state
        // of the fields. It can be called any number of times, so each branch sets again whatever
        // the other one may have changed.
        auto redraw = [=] {
            // A path that is set but does not pass logoShown() is treated like no logo: the shop
            // glyph appears and the remove button is hidden.
            const bool hasLogo = ShopLetterhead::logoShown(*logoPath);
            if (hasLogo) {
                // A radius of 53 is half the side of 106, which turns the rounded square into a
                // circle.
                logoButton->setIcon(QIcon(ShopLetterhead::roundedPicture(*logoPath, 106, 53)));
            } else {
                logoButton->setIcon(GlyphIcon::make(QStringLiteral("🏪"), LedgioTheme::colour(ColourRole::Primary)));
            }
            logoCaption->setText(LedgioLocalizations::t(language, hasLogo ? "tap_to_change" : "no_logo_yet"));
            removeLogo->setVisible(hasLogo);
            const QString name = nameInput->text().trimmed();
            const QString address = addressInput->text().trimmed();
            const QString phone = phoneInput->text().trimmed();
            const QString whatsapp = whatsappInput->text().trimmed();
            // The texts are trimmed first, so a shop with only spaces in its fields still gets the
            // placeholder instead of an empty frame.
            if (!hasLogo && name.isEmpty() && address.isEmpty() && phone.isEmpty() && whatsapp.isEmpty()) {
                previewLogo->hide();
                previewText->setAlignment(Qt::AlignCenter);
                previewText->setText(LedgioLocalizations::t(language, QStringLiteral("no_logo_yet")));
                return;
            }
            // Undoes the centring of the placeholder branch. The leading edge follows the layout
            // direction, so the lines start on the right in a right-to-left sheet.
            previewText->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            previewLogo->setVisible(hasLogo);
            if (hasLogo)
                previewLogo->setPixmap(ShopLetterhead::roundedPicture(*logoPath, 56, 8));
            // Empty fields add no line. A name "Nour" with phone "123" and nothing else gives two
            // lines, the name and then the phone with its symbol.
            QStringList lines;
            if (!name.isEmpty())
                lines << name;
            if (!address.isEmpty())
                lines << QStringLiteral("📍 ") + address;
            if (!phone.isEmpty())
                lines << QStringLiteral("☎ ") + phone;
            if (!whatsapp.isEmpty())
                lines << QStringLiteral("💬 ") + whatsapp;
            previewText->setText(lines.join(QLatin1Char('\n')));
        };
        // With the content widget as context, the connections end when it is destroyed and the
        // redraw cannot run on deleted fields.
        for (QLineEdit* line : {nameInput, phoneInput, addressInput, whatsappInput})
            QObject::connect(line, &QLineEdit::textChanged, content, redraw);
        // The pick runs detached from this click and may outlast the sheet, so it gets a guarded
        // pointer instead of a plain one.
        QPointer<QWidget> guard(content);
        QObject::connect(logoButton, &QToolButton::clicked, content, [=] {
            detached(pickLogo(guard, logoPath, redraw));
        });
        QObject::connect(removeLogo, &QPushButton::clicked, content, [=] {
            // Clears the sheet's path only. The shop record keeps its logo until the save handler
            // writes the empty path.
            logoPath->clear();
            redraw();
        });
        // The line edits received their text before textChanged was connected, so the first
        // preview has to be drawn by hand.
        redraw();
        // Closing over typed changes or another logo asks first.
        UnsavedInput::watchFields(content, UnsavedInput::discardQuestion(language),
                                  [logoPath, openingLogo = *logoPath] { return *logoPath != openingLogo; });

        // Handed over once its layout is filled, as QScrollArea expects the layout to be in place
        // by then. The scrolling area owns the widget from here on.
        scroll->setWidget(fields);
        // The buttons go into the outer layout, not into the scrolled column, which is what keeps
        // them in place while the fields move.
        auto* foot = new QVBoxLayout;
        foot->setContentsMargins(20, 0, 20, 0);
        outer->addLayout(foot);
        auto* save = Kit::cancelAndSave(content, foot, LedgioLocalizations::t(language, QStringLiteral("cancel")),
                                        LedgioLocalizations::t(language, QStringLiteral("save")), QString(), false);
        QObject::connect(save, &QPushButton::clicked, content, [=] {
            // The lists may have been destroyed while the sheet was open; the record is then left
            // alone and the sheet still closes.
            if (lists) {
                // The texts are written as typed, without trimming. The preview above and
                // ShopLetterhead trim when they read, so outer spaces do not show there.
                lists->shop["name"] = toStd(nameInput->text());
                lists->shop["phone"] = toStd(phoneInput->text());
                lists->shop["address"] = toStd(addressInput->text());
                lists->shop["logo"] = toStd(*logoPath);
                lists->shop["whatsapp"] = toStd(whatsappInput->text());
            }
            // Called after the record holds the new values, because the callback is what stores
            // them. An empty std::function would throw when called, hence the test.
            if (saved)
                saved();
            Navigator::closeRoute(content);
        });
        return content;
    });
}

}  // namespace ledgio
