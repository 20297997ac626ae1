/*
 * Builds the about page and opens its contact links. The constructor lays out a title above a
 * scrolling column with the logo, a card for version and developer and a card of contacts, in the
 * language the state reports at that moment. The URL functions turn the support constants into
 * links; a click on a tile passes its link to openUrl(), which tries the launcher and, if that
 * fails, shows a snack with a button that copies the address.
 */
#include "shell/about_screen.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/platform/url_launcher.h"
#include "core/app_state.h"
#include "core/app_config.h"
#include "kit/glyph_icon.h"
#include "kit/snack.h"
#include "kit/settings_tile.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// A row of a card: a title with its value below it.
QWidget* infoRow(const QString& title, const QString& value, bool mono, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    auto* titleLabel = plainLabel(title, row);
    // Disabled only to get the palette's muted text colour; the label takes no input anyway.
    titleLabel->setEnabled(false);
    auto* valueLabel = plainLabel(value, row);
    valueLabel->setObjectName(QStringLiteral("value"));
    // Fixed values of the build read left to right in every language.
    valueLabel->setLayoutDirection(Qt::LeftToRight);
    // Leading follows the label's own direction, set to left-to-right just above, so the value
    // sits on the left even on an Arabic page.
    valueLabel->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QFont font = valueLabel->font();
    font.setBold(true);
    if (mono) {
        font.setFamily(QStringLiteral("monospace"));
        // The hint lets Qt pick another fixed-width font where no family called "monospace"
        // exists.
        font.setStyleHint(QFont::Monospace);
    }
    valueLabel->setFont(font);
    layout->addWidget(titleLabel);
    layout->addWidget(valueLabel);
    return row;
}

// The card has no side margins and no spacing: the rows bring their own 16 pixels, and the
// dividers reach from edge to edge. Callers add their rows through layout().
QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    return frame;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// Only the number in brackets comes from AppConfig; the version before it is written out here and
// has to be changed by hand. A build number of 84 gives "v1.0.84 (84)".
QString AboutScreen::versionText()
{
    return QStringLiteral("v1.0.84 (%1)").arg(AppConfig::kBuildNumber);
}

// The link takes the number as bare digits, so the plus sign, spaces and dashes of the displayed
// form are dropped: "+12 34-56" becomes "123456".
QUrl AboutScreen::whatsappUrl()
{
    QString digits;
    for (const QChar c : QStringLiteral(LEDGIO_SUPPORT_WHATSAPP)) {
        if (c.isDigit())
            digits += c;
    }
    return QUrl(QStringLiteral("https://wa.me/") + digits);
}

QUrl AboutScreen::emailUrl()
{
    return QUrl(QStringLiteral("mailto:") + QStringLiteral(LEDGIO_SUPPORT_EMAIL));
}

// The scheme is added here, so the constant must hold the bare host and path. The same constant is
// shown as the text of the tile.
QUrl AboutScreen::websiteUrl()
{
    return QUrl(QStringLiteral("https://") + QStringLiteral(LEDGIO_WEBSITE));
}

AboutScreen::AboutScreen(AppState& state, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AboutScreen"));
    // Read once: the texts and the direction built below do not follow a later change of language.
    const QString lang = state.language();
    setLayoutDirection(lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* title = plainLabel(LedgioLocalizations::t(lang, QStringLiteral("about.title")), this);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    title->setFont(bold);
    title->setContentsMargins(20, 12, 20, 4);
    outer->addWidget(title);

    auto* scroll = new QScrollArea(this);
    // Lets the content grow to the width of the viewport; otherwise it would keep its own
    // preferred size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(12);

    auto* logo = new QLabel(content);
    logo->setFixedSize(84, 84);
    logo->setAlignment(Qt::AlignCenter);
    // "@primary" is not Qt style sheet syntax, so the sheet has to go through LedgioTheme rather
    // than straight to setStyleSheet().
    LedgioTheme::setSheet(logo, QStringLiteral("background: @primary; border-radius: 20px;"));
    // The 48-pixel glyph in the 84-pixel box leaves 18 pixels on each side.
    logo->setPixmap(GlyphIcon::make(QStringLiteral("👛"), Qt::white).pixmap(48, 48));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    auto* name = plainLabel(LedgioLocalizations::t(lang, QStringLiteral("about.app_name")), content);
    name->setObjectName(QStringLiteral("appName"));
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 10);
    big.setWeight(QFont::Black);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);

    auto* info = card(content);
    info->layout()->addWidget(
            infoRow(LedgioLocalizations::t(lang, QStringLiteral("about.version")), versionText(), true, info));
    info->layout()->addWidget(divider(info));
    info->layout()->addWidget(infoRow(LedgioLocalizations::t(lang, QStringLiteral("about.developer")),
                                      QStringLiteral(LEDGIO_DEVELOPER_NAME), false, info));
    column->addWidget(info);

    auto* support = plainLabel(LedgioLocalizations::t(lang, QStringLiteral("about.support")), content);
    QFont small = support->font();
    small.setBold(true);
    small.setPointSize(small.pointSize() - 1);
    support->setFont(small);
    support->setEnabled(false);
    column->addWidget(support);

    auto* contacts = card(content);
    struct Contact
    {
        // Serves twice: as the name of the text under "about" and as the start of the tile's
        // object name, such as "whatsappRow". Changing it affects both.
        const char* key;
        QString glyph;
        QString value;
        QUrl url;
    };
    const Contact rows[] = {
        {"whatsapp", QStringLiteral("💬"), QStringLiteral(LEDGIO_SUPPORT_WHATSAPP), whatsappUrl()},
        {"email", QStringLiteral("✉"), QStringLiteral(LEDGIO_SUPPORT_EMAIL), emailUrl()},
        {"website", QStringLiteral("🌐"), QStringLiteral(LEDGIO_WEBSITE), websiteUrl()},
    };
    bool first = true;
    for (const Contact& contact : rows) {
        // A divider goes before each tile but the first, so three tiles get two dividers and none
        // touches the card's edge.
        if (!first)
            contacts->layout()->addWidget(divider(contacts));
        first = false;
        auto* tile = new SettingsTile(contact.glyph, LedgioLocalizations::t(lang, QStringLiteral("about"), contact.key),
                                      contact.value, LedgioTheme::colour(ColourRole::Primary), contacts);
        tile->setObjectName(QString::fromLatin1(contact.key) + QStringLiteral("Row"));
        QPointer<AboutScreen> self(this);
        // Copied for the lambda, because the array of contacts is gone once the constructor
        // returns.
        const QUrl url = contact.url;
        // The task returned by openUrl() can be dropped: its body never suspends, so it has
        // finished by the time the click handler returns.
        connect(tile, &QAbstractButton::clicked, this, [self, lang, url] {
            if (self)
                openUrl(self, lang, url);
        });
        contacts->layout()->addWidget(tile);
    }
    column->addWidget(contacts);
    // Takes up the spare height, so the cards stay at the top of a tall window.
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}

// Makes up to three attempts and stops silently at the first that succeeds. A false result and a
// std::exception both lead to the next attempt.
QCoro::Task<> AboutScreen::openUrl(QWidget* page, QString lang, QUrl url)
{
    QPointer<QWidget> guard(page);
    // Keeps the text of the latest exception. An attempt that only returns false leaves it as it
    // was, so the snack may show the reason of an earlier attempt, or none.
    std::optional<QString> lastError;
    // The opening modes in order: an external application, the platform's
    // default, an external application that is not a browser. The desktop
    // launcher serves each of them.
    for (int mode = 0; mode < 3; ++mode) {
        try {
            if (UrlLauncher::get().openExternal(url))
                co_return;
        } catch (const std::exception& error) {
            lastError = QString::fromUtf8(error.what());
        }
    }
    // The snack needs a living page to appear on; without one the failure is not shown.
    if (!guard)
        co_return;
    SnackBar bar;
    bar.message = LedgioLocalizations::t(lang, QStringLiteral("open_failed"));
    if (lastError)
        bar.message += QStringLiteral(": ") + *lastError;
    bar.background = QColor::fromRgba(SnackBar::kFailure);
    bar.actionLabel = LedgioLocalizations::t(lang, QStringLiteral("copy"));
    const QString address = url.toString();
    // Captures the address as text and not the page, so the button does not depend on the page
    // still being there.
    bar.action = [address] { QApplication::clipboard()->setText(address); };
    showAppSnack(guard, bar);
}

}  // namespace ledgio
