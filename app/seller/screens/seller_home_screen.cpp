/*
 * Holds a rail of navigation buttons beside a column with a banner and one page, and replaces that
 * page whenever the choice or the stored data changes. A checked button leads through select() to
 * renewPage(); a recorded sale or a successful pull leads there through afterChange(), which also
 * raises the generation number stamped on the page. The pages and the sale dialog work on the one
 * m_source, and the dialog and the silent sync share m_turns. The brand is read asynchronously
 * after the window is built and swaps the empty banner for a filled one.
 */
#include "seller/screens/seller_home_screen.h"
#include "seller/screens/seller_read_failure.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "kit/choice_button.h"
#include "kit/dashboard_header_banner.h"
#include "kit/glyph_icon.h"
#include "kit/plain_label.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"
#include "seller/screens/seller_cashbox_screen.h"
#include "seller/screens/seller_sale_dialog.h"
#include "seller/screens/seller_sales_page.h"
#include "seller/screens/seller_tiers_screen.h"
#include "seller/screens/staff_home_bar.h"
#include "seller/seller_data_source.h"
#include "seller/seller_source_choice.h"
#include "core/turns.h"
#include "seller/staff_silent_sync.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

constexpr int kRailWidth = 220;

}  // namespace

SellerHomeScreen::SellerHomeScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_source(resolveSellerDataSource(state)), m_turns(new Turns(this))
{
    setObjectName(QStringLiteral("SellerHomeScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* rail = new QFrame(this);
    rail->setObjectName(QStringLiteral("sellerRail"));
    rail->setFixedWidth(kRailWidth);
    // A button's "left" in a style sheet is mirrored in right-to-left: the start side.
    LedgioTheme::setSheet(rail, QStringLiteral(
            "QFrame#sellerRail { background: @primaryDark; } QFrame#sellerRail QLabel { color: white; } "
            "QFrame#sellerRail QPushButton { color: white; background: transparent; border: none; border-radius: 10px; "
            "text-align: left; padding: 10px 14px; font-size: 14px; } "
            "QFrame#sellerRail QPushButton:hover { background: rgba(255,255,255,0.10); } "
            "QFrame#sellerRail QPushButton:checked { background: rgba(255,255,255,0.20); font-weight: bold; }"));
    auto* column = new QVBoxLayout(rail);
    column->setContentsMargins(12, 20, 12, 16);
    column->setSpacing(6);
    auto* emblem = new QLabel(rail);
    emblem->setPixmap(GlyphIcon::make(QStringLiteral("🏪"), Qt::white).pixmap(48, 48));
    emblem->setAlignment(Qt::AlignCenter);
    column->addWidget(emblem);
    auto* name = plainLabel(QString(), rail, QStringLiteral("signedInName"));
    name->setAlignment(Qt::AlignCenter);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // Measured after the bold font is set, since bold text is wider. The limit is 220 - 32 = 188
    // pixels, a little under the 196 that the column's side margins of 12 leave. The tooltip
    // carries the whole name.
    name->setText(name->fontMetrics().elidedText(isolatedText(state.currentUserName()), Qt::ElideRight,
                                                 kRailWidth - 32));
    name->setToolTip(state.currentUserName());
    column->addWidget(name);
    column->addSpacing(14);

    m_nav = ChoiceButton::exclusiveGroup(this);
    const struct
    {
        Page page;
        // Serves twice, as the key of the translated caption and as the end of the button's object
        // name, such as "nav_sell". Renaming it changes both.
        const char* key;
        const char* glyph;
    } entries[] = {{Sales, "sell", "🧾"}, {Cashbox, "caisse", "👛"}, {Tiers, "tiers", "👥"}};
    for (const auto& entry : entries) {
        auto* button = new ChoiceButton(t(entry.key), rail, ChoiceButton::Kind::SidebarItem);
        button->setIcon(GlyphIcon::make(QString::fromUtf8(entry.glyph), Qt::white));
        button->setObjectName(QStringLiteral("nav_") + QLatin1String(entry.key));
        // Checked before the toggle signal is connected, so the first choice does not reach
        // select() while the main column is still missing. The first page is made by the direct
        // renewPage() call further down.
        button->setChecked(entry.page == m_selected);
        // The page value is the button's id in the group, which lets the toggle handler turn the
        // id back into a Page and select() find the button.
        m_nav->addButton(button, entry.page);
        column->addWidget(button);
    }
    // The page follows the item checked, however it was checked.
    connect(m_nav, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // Changing the choice in an exclusive group reports two toggles, one for the button
        // released and one for the button checked. Only the second one names the new page.
        if (on)
            select(Page(id));
    });
    column->addStretch();
    m_signOut = new QPushButton(GlyphIcon::make(QStringLiteral("⎋"), Qt::white), t("logout"), rail);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        if (m_signOut->isEnabled())
            signOut();
    });
    column->addWidget(m_signOut);
    row->addWidget(rail);

    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("sellerMain"));
    main->setAttribute(Qt::WA_StyledBackground);
    LedgioTheme::setSheet(main, QStringLiteral("QWidget#sellerMain { background: @page; }"));
    m_main = new QVBoxLayout(main);
    m_main->setContentsMargins(0, 12, 0, 0);
    m_main->setSpacing(0);
    // An empty banner holds the place at the top until loadBrand() has an answer. It has to be
    // added before the first page, because renewPage() appends pages at the end of the column.
    m_banner = new DashboardHeaderBanner(QString(), QString(), LedgioTheme::colour(ColourRole::Primary), main);
    m_main->addWidget(m_banner);
    row->addWidget(main, 1);
    renewPage();

    m_sync = new StaffSilentSync(m_turns, this);
    // A pull that failed leaves the page alone, so the seller keeps what is on the screen.
    connect(m_sync, &StaffSilentSync::pullEnded, this, [this](bool succeeded) {
        if (succeeded)
            afterChange();
    });
    loadBrand();
}

SellerHomeScreen::~SellerHomeScreen() = default;

QString SellerHomeScreen::t(const char* key) const
{
    return LedgioLocalizations::t(m_state.language(), QStringLiteral("seller_home"), QString::fromLatin1(key));
}

// Works the same from a click and from code. With Sales shown, select(Cashbox) checks the button,
// the toggle signal calls select(Cashbox) again, and that inner call stores the choice and makes
// the page. Back in the outer call the page already equals m_selected, so it is made once, not
// twice.
void SellerHomeScreen::select(Page page)
{
    if (auto* button = m_nav->button(page))
        button->setChecked(true);
    // Choosing the page already shown does not rebuild it; afterChange() is the way to force that.
    if (page == m_selected)
        return;
    m_selected = page;
    renewPage();
}

void SellerHomeScreen::afterChange()
{
    ++m_generation;
    renewPage();
}

// Makes a new page for m_selected and drops the old one, so anything the old page held only in its
// widgets is lost.
void SellerHomeScreen::renewPage()
{
    if (m_page) {
        m_main->removeWidget(m_page);
        // Deletion waits for the event loop, because the call may come from code still running
        // inside the old page. Until then it remains a child of the same holder, so it is hidden
        // to keep it from showing beside the new one.
        m_page->hide();
        m_page->deleteLater();
    }
    QWidget* holder = m_main->parentWidget();
    const QString language = m_state.language();
    const QString currency = m_state.currency();
    QWidget* page = nullptr;
    switch (m_selected) {
    case Sales:
        page = new SellerSalesPage(*m_source, m_state.currentSellerId(), language, currency,
                                   [this] { newSale(); }, holder);
        break;
    case Cashbox:
        page = new SellerCashboxScreen(*m_source, m_state.currentSellerId(), m_state.currentUserName(), language,
                                      currency, holder);
        break;
    case Tiers:
        page = new SellerTiersScreen(*m_source, language, currency, holder);
        break;
    }
    // Tells a page renewed after a data change from one made by a mere change of choice: two calls
    // of afterChange() give 2, while switching pages leaves the number as it is.
    page->setProperty("generation", m_generation);
    m_main->addWidget(page, 1);
    m_page = page;
    // Sent once m_page points to the new page, so a listener that asks page() gets that one.
    Q_EMIT pageRenewed();
}

QCoro::Task<> SellerHomeScreen::loadBrand()
{
    QPointer<SellerHomeScreen> self(this);
    const auto read = co_await m_source->brand();
    // The window may have been closed during the read, and the lines below use its members.
    if (!self)
        co_return;
    if (!read.ok()) {
        showReadFailure(this, m_state.language(), read.detail);  // the banner stays empty
        co_return;
    }
    const SellerBrand& brand = *read.value;
    auto* banner = new DashboardHeaderBanner(brand.name.trimmed(), brand.logo.trimmed(), LedgioTheme::colour(ColourRole::Primary),
                                             m_main->parentWidget());
    // Replacing keeps the banner's place above the page, where adding would put it below. The old
    // banner is only taken out of the layout by this, hence the delete that follows.
    m_main->replaceWidget(m_banner, banner);
    delete m_banner;
    m_banner = banner;
}

void SellerHomeScreen::newSale()
{
    QPointer<SellerHomeScreen> self(this);
    // The dialog gets the shared pointer to the source and the same m_turns as the silent sync, so
    // that its store changes take turns with a pull. The callback holds a guarded pointer, since
    // it may be called after this window has gone.
    detached(SellerSaleDialog::show(this, m_state.currency(), m_source, m_state.language(),
                                    [self] {
                                        if (self)
                                            self->afterChange();
                                    },
                                    m_state.currentSellerId(), m_state.currentUserName(), m_turns));
}

QCoro::Task<> SellerHomeScreen::signOut()
{
    co_await StaffHomeBar::endSession(m_state, m_signOut);
}

}  // namespace ledgio
