/*
 * Shows the account's devices as a scrolling column of cards and lets the user unlink one after a
 * confirmation. Data takes one path: load() fetches the list into m_devices, then render() throws
 * away the body's contents and rebuilds them from m_loading and m_devices, so a change to either
 * has to be followed by render() to be seen. An unlink button starts confirmRemove(), which ends
 * in load() when the service agrees. Both coroutines outlive the calls that start them, so they
 * watch the screen through a QPointer and check it after a wait before touching its members.
 */
#include "shell/linked_devices_screen.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/app_state.h"
#include "core/logout_service.h"
#include "core/server_sync_service.h"
#include "kit/glyph_icon.h"
#include "core/number_text.h"
#include "kit/snack.h"
#include "kit/elided_label.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroSignal>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// The colour is read with fromRgba() so that its alpha is kept; building a QColor straight from a
// QRgb would make it opaque.
SnackBar bar(const QString& message, QRgb colour, int durationMs = 4000)
{
    SnackBar b;
    b.message = message;
    b.background = QColor::fromRgba(colour);
    b.durationMs = durationMs;
    return b;
}

// "android" has no branch of its own: it takes the last return, as does any name not listed here.
QString platformGlyph(const std::string& platform)
{
    if (platform == "ios")
        return QStringLiteral("📱");
    if (platform == "desktop")
        return QStringLiteral("🖥");
    return QStringLiteral("📱");
}

// Follows the same cases as platformGlyph(). The colour is what tells "ios" from the fallback,
// since those two share a glyph.
QColor platformColour(const std::string& platform)
{
    if (platform == "ios")
        return LedgioTheme::colour(ColourRole::TextSecondary);
    if (platform == "desktop")
        return LedgioTheme::colour(ColourRole::Cyan);
    return LedgioTheme::colour(ColourRole::Primary);
}

}  // namespace

// Works from the whole units elapsed and tries the smallest first. With 90 minutes elapsed,
// minutes is 90 and hours is 1, so the minutes branch is passed over and the text counts 1 hour.
QString LinkedDevicesScreen::formatDate(const QString& lang, const QString& time, const DateTime& now)
{
    const auto parsed = time.isEmpty() ? std::nullopt : DateTime::parse(time.toStdString());
    if (!parsed)
        return LedgioLocalizations::t(lang, QStringLiteral("devices.never"));
    const std::int64_t elapsed = now.microsSinceEpoch() - parsed->microsSinceEpoch();
    const std::int64_t minutes = elapsed / 60'000'000;
    const std::int64_t hours = elapsed / 3'600'000'000LL;
    const std::int64_t days = elapsed / 86'400'000'000LL;
    // Takes the wording from the "devices" group and puts the number where the translation has
    // {count}, so each language places it as it needs.
    const auto ago = [&lang](const char* key, std::int64_t count) {
        return LedgioLocalizations::fill(
                LedgioLocalizations::t(lang, QStringLiteral("devices"), QString::fromLatin1(key)),
                {{QStringLiteral("{count}"), QString::number(count)}});
    };
    // Also catches a time ahead of this computer's clock: 90 seconds in the future gives minutes =
    // -1, which reads as "now" and not as a negative count.
    if (minutes < 1)
        return LedgioLocalizations::t(lang, QStringLiteral("devices.now"));
    if (hours < 1)
        return ago("minutes_ago", minutes);
    if (days < 1)
        return ago("hours_ago", hours);
    // Six days and 23 hours still divides down to 6 and is counted in days; from seven full days
    // on, the date is shown.
    if (days > 6) {
        // Converted to local time first, so that the day is the user's own. The pieces are cut by
        // position: "2025-01-03" gives 03, 01 and 2025, and toInt() drops the leading zeros to
        // make 3/1/2025.
        const QString iso = QString::fromStdString(parsed->toLocal().toIso());
        return QStringLiteral("%1/%2/%3").arg(iso.mid(8, 2).toInt()).arg(iso.mid(5, 2).toInt()).arg(iso.left(4).toInt());
    }
    return ago("days_ago", days);
}

// Builds the parts that stay: the title bar and the scroll area. What is inside m_body belongs to
// render(), so m_body and m_bodyLayout must exist before the first call to it.
LinkedDevicesScreen::LinkedDevicesScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("LinkedDevicesScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* bar = new PageTitleBar(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.title")),
                                 [this] { Navigator::closeRoute(this); },
                                 LedgioLocalizations::t(m_state.language(), QStringLiteral("nav.back")), this);
    auto* refresh = new QToolButton(bar);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIcon(GlyphIcon::make(QStringLiteral("⟳"), LedgioTheme::colour(ColourRole::Primary)));
    refresh->setAutoRaise(true);
    refresh->setToolTip(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.refresh")));
    refresh->setAccessibleName(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.refresh")));
    // The returned task is dropped on purpose of the call: a QCoro task starts at once and runs on
    // without its handle.
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    bar->addTrailing(refresh);
    outer->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    // Lets the body grow to the size of the viewport, which gives the stretches added by render()
    // room to work in.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(24, 8, 24, 24);
    m_bodyLayout->setSpacing(12);
    scroll->setWidget(m_body);
    outer->addWidget(scroll, 1);
    render();
    load();
}

// Shows the progress bar, waits for the service and then shows the result. It is used for the
// first fill, for the refresh button and after an unlinking.
QCoro::Task<> LinkedDevicesScreen::load()
{
    QPointer<LinkedDevicesScreen> self(this);
    m_loading = true;
    render();
    Json answer;
    try {
        answer = co_await ServerSyncService::fetchLinkedDevices();
    } catch (...) {
        // A failed request is turned into an empty answer, so it takes the same route as an answer
        // without devices and the progress bar still goes away.
        answer = Json::object();
    }
    // The screen may have been closed during the wait; from here on its members are used.
    if (!self)
        co_return;
    const auto devices = answer.find("devices");
    // Anything but an array is replaced by an empty one, so render() can loop over m_devices
    // without checking its type.
    m_devices = devices != answer.end() && devices->is_array() ? *devices : Json::array();
    m_loading = false;
    render();
}

void LinkedDevicesScreen::render()
{
    // takeAt() hands the layout item over, so it is deleted here. Its widget is a child of m_body
    // and not owned by the item, so it has to be removed separately; stretches have no widget.
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // While loading, the progress bar stands alone: neither the share card nor the earlier devices
    // are shown.
    if (m_loading) {
        auto* progress = new QProgressBar(m_body);
        progress->setObjectName(QStringLiteral("loading"));
        // An equal minimum and maximum makes Qt draw a busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumWidth(120);
        m_bodyLayout->addStretch();
        m_bodyLayout->addWidget(progress, 0, Qt::AlignCenter);
        m_bodyLayout->addStretch();
        return;
    }
    m_bodyLayout->addWidget(shareCard());
    bool any = false;
    for (const Json& device : m_devices) {
        if (!device.is_object() || textOf(device, "device_id").empty())
            continue;  // nothing to show or unlink
        m_bodyLayout->addWidget(deviceCard(device));
        any = true;
    }
    // Tests what was really shown and not the size of m_devices: a list whose entries were all
    // skipped counts as empty too. The share card stays above in either case.
    if (!any) {
        auto* empty = new QWidget(m_body);
        empty->setObjectName(QStringLiteral("emptyState"));
        auto* layout = new QVBoxLayout(empty);
        auto* icon = new QLabel(empty);
        icon->setPixmap(GlyphIcon::make(QStringLiteral("🖥"), LedgioTheme::colour(ColourRole::Muted)).pixmap(64, 64));
        layout->addWidget(icon, 0, Qt::AlignCenter);
        auto* label = plainLabel(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.empty")), empty);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        m_bodyLayout->addWidget(empty);
    }
    // Takes up the spare height, so that a short list stays at the top and its cards are not
    // pulled apart.
    m_bodyLayout->addStretch();
}

// Builds the card that shows the account ID in a large box; clicking anywhere on the box copies
// it. render() calls this anew each time, so the ID is read again from the state.
QWidget* LinkedDevicesScreen::shareCard()
{
    auto* card = new QFrame(m_body);
    card->setObjectName(QStringLiteral("shareCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    auto* title = plainLabel(QStringLiteral("🔗 ")
                                + LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.share_title")), card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* desc = plainLabel(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.share_desc")), card);
    desc->setWordWrap(true);
    layout->addWidget(desc);

    // A button that holds labels in place of a text of its own, which is why it needs its
    // accessible name set by hand.
    auto* box = new QPushButton(card);
    box->setObjectName(QStringLiteral("accountIdBox"));
    box->setAccessibleName(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.workspace_label"))
                           + QStringLiteral(" ") + m_state.userHandle());
    box->setToolTip(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.copy")));
    auto* boxLayout = new QHBoxLayout(box);
    auto* labels = new QVBoxLayout;
    auto* label = plainLabel(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.workspace_label")), box);
    // Disabled just for the greyed look; the label takes no input.
    label->setEnabled(false);
    auto* handle = plainLabel(m_state.userHandle(), box);
    handle->setObjectName(QStringLiteral("accountId"));
    QFont heavy = handle->font();
    heavy.setPointSize(heavy.pointSize() + 5);
    heavy.setWeight(QFont::Black);
    // Two extra pixels between characters make the ID easier to read off and type elsewhere.
    heavy.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    handle->setFont(heavy);
    labels->addWidget(label);
    labels->addWidget(handle);
    boxLayout->addLayout(labels, 1);
    boxLayout->addWidget(plainLabel(QStringLiteral("📋 ") + LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.copy")), box));
    // Lets clicks on the labels fall through to the button beneath them.
    for (auto* child : box->findChildren<QLabel*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button takes its size hint from its own text and icon, both empty here, and not from
    // the layout inside it. Without this minimum the labels would be cut off.
    box->setMinimumHeight(boxLayout->sizeHint().height() + 12);
    connect(box, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_state.userHandle());
        showAppSnack(this, bar(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.copied")),
                               SnackBar::kSuccess, 2000));
    });
    layout->addWidget(box);
    return card;
}

// Builds the card for one entry of m_devices. render() has already made sure that the entry is an
// object with a device_id.
QWidget* LinkedDevicesScreen::deviceCard(const Json& device)
{
    const QString id = toQString(textOf(device, "device_id"));
    const bool mine = id == m_state.deviceId();
    std::string platform = textOf(device, "platform");
    // An entry without a platform is treated as "android", which decides its glyph, its colour and
    // the text on its second line.
    if (!device.contains("platform") || platform.empty())
        platform = "android";
    const QColor colour = platformColour(platform);

    auto* card = new QFrame(m_body);
    card->setObjectName(mine ? QStringLiteral("thisDeviceCard") : QStringLiteral("deviceCard"));
    card->setProperty("deviceId", id);
    card->setFrameShape(QFrame::StyledPanel);
    // The selector names the card itself. QLabel is a QFrame as well, so a bare QFrame rule would
    // draw the border around the labels inside.
    if (mine)
        LedgioTheme::setSheet(card, QStringLiteral("QFrame#thisDeviceCard { background: @primaryTint; border: 1px solid @primary; "
                                           "border-radius: 8px; }"));
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 10);

    auto* icon = new QLabel(card);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    // The platform's colour at alpha 40 of 255, about 16 percent, makes a pale tile behind the
    // full-strength glyph. HexArgb writes the alpha first, here as 28.
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                            .arg(QColor(colour.red(), colour.green(), colour.blue(), 40).name(QColor::HexArgb)));
    icon->setPixmap(GlyphIcon::make(platformGlyph(platform), colour).pixmap(26, 26));
    layout->addWidget(icon);

    auto* lines = new QVBoxLayout;
    auto* first = new QHBoxLayout;
    const std::string rawName = textOf(device, "device_name");
    auto* name = new ElidedLabel(rawName.empty()
                                         ? LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.unnamed"))
                                         : isolatedText(toQString(rawName)),
                                 card);
    name->setObjectName(QStringLiteral("deviceName"));
    first->addWidget(name, 1);
    if (mine) {
        auto* badge = plainLabel(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.this_device")), card);
        badge->setObjectName(QStringLiteral("thisDeviceBadge"));
        LedgioTheme::setSheet(badge, QStringLiteral("background: @primary; color: white; border-radius: 6px; padding: 1px 6px;"));
        first->addWidget(badge);
    }
    lines->addLayout(first);
    // The platform name itself is the key within the "devices" group, so a new platform needs a
    // text there.
    const QString platformText =
            LedgioLocalizations::t(m_state.language(), QStringLiteral("devices"), toQString(platform));
    auto* platformLine = plainLabel(platformText, card);
    platformLine->setObjectName(QStringLiteral("platform"));
    platformLine->setEnabled(false);
    lines->addWidget(platformLine);
    // The age is worked out once, when the card is built, and stays as it is until the next
    // render().
    auto* seen =
            plainLabel(QStringLiteral("🕒 ") + LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.last_seen"))
                          + QStringLiteral(": ")
                          + formatDate(m_state.language(), toQString(textOf(device, "last_seen")), Clock::now()), card);
    seen->setObjectName(QStringLiteral("lastSeen"));
    seen->setEnabled(false);
    lines->addWidget(seen);
    layout->addLayout(lines, 1);

    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("unlinkButton"));
    remove->setIcon(GlyphIcon::make(QStringLiteral("⛓"), LedgioTheme::colour(ColourRole::Danger)));
    remove->setToolTip(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.remove")));
    remove->setAccessibleName(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.remove")));
    QPointer<LinkedDevicesScreen> self(this);
    // The ID is captured by value because `device` refers into m_devices, which load() replaces.
    connect(remove, &QToolButton::clicked, this, [self, id, mine] {
        if (self)
            self->confirmRemove(id, mine);
    });
    layout->addWidget(remove);
    return card;
}

// Asks first, then unlinks. The ID is taken by value because the coroutine goes on after the
// caller's string may have gone.
QCoro::Task<> LinkedDevicesScreen::confirmRemove(QString deviceId, bool isThisDevice)
{
    QPointer<LinkedDevicesScreen> self(this);
    // The dialog is a child of the screen and is destroyed with it, so it is held through a
    // QPointer as well.
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("unlinkConfirm"));
    dialog->setWindowTitle(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.remove")));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    auto* title = plainLabel(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.remove")), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    // Unlinking this computer has its own warning text, matching the extra synchronisation step
    // further down.
    auto* body = plainLabel(isThisDevice ? LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.remove_self_confirm"))
                         : LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.remove_confirm")), dialog);
    body->setObjectName(QStringLiteral("body"));
    body->setWordWrap(true);
    layout->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.remove_cancel")),
                                   dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* ok = new QPushButton(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.remove_ok")), dialog);
    ok->setObjectName(QStringLiteral("confirmButton"));
    LedgioTheme::setSheet(ok, QStringLiteral("QPushButton { background: @danger; color: white; padding: 6px 16px; }"));
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);
    dialog->setMinimumWidth(380);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    // Returns at once and blocks just the window it belongs to; the answer comes through finished.
    dialog->open();
    // Deleted only once the answer is in: the wait ends on its signal.
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    // Escape and the close button reject a dialog, so they count as Cancel.
    if (answer != QDialog::Accepted || !self)
        co_return;

    // This computer leaves the account's synchronisation only once the
    // service holds everything it has: its next sign-in replaces its data.
    if (isThisDevice && !co_await LogoutService::syncBeforeLogout()) {
        // Without a completed synchronisation this computer stays linked: the coroutine ends
        // before the request to unlink.
        if (self)
            showAppSnack(this, bar(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.remove_error")),
                                   SnackBar::kFailure));
        co_return;
    }
    // Other devices come straight here. The request needs nothing from the screen, so a confirmed
    // unlinking is still sent if the screen was closed during the synchronisation.
    const bool done = co_await ServerSyncService::unlinkDevice(deviceId);
    if (!self)
        co_return;
    showAppSnack(this, done ? bar(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.removed")),
                                  SnackBar::kSuccess)
                            : bar(LedgioLocalizations::t(m_state.language(), QStringLiteral("devices.remove_error")),
                                  SnackBar::kFailure));
    // The list is fetched again and not edited here, so it shows what the service now holds. After
    // a failure the cards stay as they were.
    if (done)
        load();
}

}  // namespace ledgio
