/*
 * Builds a fixed-width column of navigation from a model that is read in the constructor and not
 * kept. Which module is shown lives in the shared notifiers, not in the buttons: a navigation
 * button writes its key there, and the buttons on that notifier follow its signal. The account
 * switcher puts both notifiers back to "home" before it reports the tab through a callback. Of the
 * model's values, only the sync colour, tooltip and label can change later, through setSync, which
 * finds its widgets by object name; a change to anything else needs a new sidebar.
 */
#include "kit/desktop_sidebar.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "kit/choice_button.h"
#include "kit/desktop_nav.h"
#include "kit/glyph_icon.h"
#include "core/value_notifier.h"
#include "kit/elided_label.h"
#include "kit/plain_label.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ledgio {

namespace {


// One module of the navigation: icon and label; checked, and drawn
// selected, while the module's notifier holds its key. Checked by a click,
// Space, Return or a screen reader's press alike, it opens its module.
class NavItemButton : public ChoiceButton
{
public:
    // The notifier is held by reference in the lambda below, so it must outlive the button. The
    // two connections made here work in a circle: a press changes the notifier, and the notifier's
    // signal sets the checked state.
    NavItemButton(const QString& key, const QString& glyph, const QString& label, ValueNotifier& notifier, QWidget* parent)
        : ChoiceButton(parent, ChoiceButton::Kind::SidebarItem), m_key(key), m_icon(GlyphIcon::make(glyph, Qt::white))
    {
        setObjectName(QStringLiteral("navItem_") + key);
        setText(label);
        setAccessibleName(label);
        setToolTip(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(38);
        // Set straight to its end value, so a newly built column shows its selection without an
        // animation.
        m_selected = notifier.text() == key ? 1.0 : 0.0;
        // This runs before toggled is connected, so building a button never writes to the
        // notifier.
        setChecked(notifier.text() == key);
        m_animation.setDuration(160);
        connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_selected = value.toDouble();
            update();
        });
        // The highlight starts from wherever it stands, so a change halfway through does not jump:
        // a button at 0.4 that loses the selection runs from 0.4 down to 0. The button is the
        // connection's context, which ends the connection when a rebuilt sidebar deletes the old
        // buttons.
        connect(&notifier, &ValueNotifier::valueChanged, this, [this](const QVariant& value) {
            setChecked(value.toString() == m_key);
            const double target = value.toString() == m_key ? 1.0 : 0.0;
            m_animation.stop();
            m_animation.setStartValue(m_selected);
            m_animation.setEndValue(target);
            m_animation.start();
        });
        // The comparison with the notifier ends the circle: setChecked in the slot above fires
        // toggled again, finds the key already there and writes nothing. This relies on text()
        // giving the new key by the time valueChanged fires. When another item is pressed, the old
        // one is unchecked while text() no longer matches its key, so it stays off; pressed again
        // while shown, it still matches and is checked again.
        connect(this, &QAbstractButton::toggled, this, [this, &notifier](bool on) {
            if (on && notifier.text() != m_key)
                notifier.setValue(m_key);
            // A second press on the module shown keeps it shown and checked.
            if (!on && notifier.text() == m_key)
                setChecked(true);
        });
    }

    // Follows the animation and not the checked state: in a linear run of 160 ms from 0 to 1 it
    // turns true after about 80 ms.
    bool isSelected() const { return m_selected > 0.5; }

protected:
    // Blends the look from m_selected alone, so each step of the animation needs just a repaint.
    // Right-to-left layouts are mirrored by hand here, because the rectangles are in plain widget
    // coordinates.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRect area = rect().adjusted(8, 2, -8, -2);
        if (m_selected > 0.0 || underMouse() || hasFocus()) {
            // Hover or focus alone gives an alpha of 10, a full selection 10 + 24 = 34, with the
            // steps between during the animation.
            QColor fill(255, 255, 255, qRound(10 + 24 * m_selected));
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(area, 8, 8);
        }
        if (m_selected > 0.0) {
            QColor bar = LedgioTheme::colour(ColourRole::PrimaryLight);
            bar.setAlphaF(m_selected);
            // The bar is 3 pixels wide on the leading edge. QRect::right() is the last pixel
            // inside, hence the 2: in a button 220 wide the area runs from 8 to 211, and the
            // right-to-left bar covers 209 to 211.
            const QRect accent(rtl ? area.right() - 2 : area.left(), area.top() + 6, 3, area.height() - 12);
            painter.fillRect(accent, bar);
        }
        const int iconSize = 18;
        QRect icon(0, area.top() + (area.height() - iconSize) / 2, iconSize, iconSize);
        // The icon keeps 12 pixels from the leading edge of the area, so left to right it starts
        // at 8 + 12 = 20.
        icon.moveLeft(rtl ? area.right() - 12 - iconSize : area.left() + 12);
        // An unselected icon is drawn at 70 % and a selected one at full strength; the opacity
        // must go back to 1 before the text, whose pen has its own alpha.
        painter.setOpacity(0.7 + 0.3 * m_selected);
        painter.drawPixmap(icon, m_icon.pixmap(iconSize, iconSize));
        painter.setOpacity(1.0);
        QFont font = this->font();
        // The weight cannot be blended, so it switches at the halfway point. The text is then
        // elided with this same font, as bold letters are wider and a measure in the normal weight
        // could overrun the label.
        font.setBold(m_selected > 0.5);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, qRound(190 + 65 * m_selected)));
        // The label leaves 12 + 18 + 10 = 40 pixels for the icon and its gaps on the leading side
        // and 8 on the other; right to left the two are swapped.
        QRect label = area.adjusted(12 + iconSize + 10, 0, -8, 0);
        if (rtl)
            label = area.adjusted(8, 0, -(12 + iconSize + 10), 0);
        const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, label.width());
        // The painter runs in the widget's direction: leading is the right in Arabic.
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeading, shown);
    }
    void enterEvent(QEnterEvent* event) override
    {
        // The fill depends on underMouse(), so entering and leaving each ask for a repaint.
        update();
        ChoiceButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        update();
        ChoiceButton::leaveEvent(event);
    }

private:
    QString m_key;
    QIcon m_icon;
    // Progress of the selection from 0 (not shown) to 1 (shown); the animation moves it and
    // paintEvent reads it.
    double m_selected = 0.0;
    QVariantAnimation m_animation;
};

// The sync icon with its status dot over the lower corner.
class SyncIcon : public QWidget
{
public:
    // The object name is what setSync searches for. Mouse events pass through the icon, so a click
    // on it reaches the button beneath.
    SyncIcon(const QColor& dot, QWidget* parent)
        : QWidget(parent), m_dot(dot)
    {
        setObjectName(QStringLiteral("syncIcon"));
        setFixedSize(26, 26);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QColor& dot() const { return m_dot; }
    void setDot(const QColor& dot)
    {
        // An unchanged colour costs no repaint, however often the sync state is reported.
        if (dot == m_dot)
            return;
        m_dot = dot;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawPixmap(QRect(0, 0, 22, 22), GlyphIcon::make(QStringLiteral("🔄"), Qt::white).pixmap(22, 22));
        // The ring in the sidebar's colour parts the dot from the icon. It is read from the theme
        // at each paint.
        painter.setPen(QPen(LedgioTheme::colour(ColourRole::Sidebar), 1.5));
        painter.setBrush(m_dot);
        // In the 26 pixel square the dot runs from 15.5 to 24.5; half of the 1.5 pen adds 0.75, so
        // the ring ends at 25.25 and is not cut off.
        painter.drawEllipse(QRectF(width() - 10.5, height() - 10.5, 9, 9));
    }

private:
    QColor m_dot;
};

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,30); border: none;"));
    return line;
}

}  // namespace

// The parts are added from top to bottom, and the scroll area is the one with stretch: the brand
// and the sync action keep their place while a long navigation scrolls between them.
DesktopSidebar::DesktopSidebar(const Model& model, std::function<void(int)> onSelectTab, std::function<void()> onSync,
                               QWidget* parent)
    : QWidget(parent), m_onSelectTab(std::move(onSelectTab)), m_onSync(std::move(onSync))
{
    setObjectName(QStringLiteral("desktopSidebar"));
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    // The background follows the theme's sidebar role, while the text colour set above is a fixed
    // white.
    LedgioTheme::setPaletteRoles(this, {{QPalette::Window, ColourRole::Sidebar}});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 10);
    column->setSpacing(8);

    auto* brand = new QHBoxLayout;
    brand->setContentsMargins(16, 0, 16, 6);
    brand->setSpacing(8);
    auto* mark = new QLabel(this);
    mark->setPixmap(GlyphIcon::make(QStringLiteral("🧮"), Qt::white).pixmap(24, 24));
    brand->addWidget(mark);
    auto* name = new QLabel(QStringLiteral("Ledgio"), this);
    name->setObjectName(QStringLiteral("sidebarAppName"));
    QFont bold = name->font();
    bold.setPointSize(15);
    bold.setBold(true);
    name->setFont(bold);
    name->setStyleSheet(QStringLiteral("color: white;"));
    brand->addWidget(name, 1);
    column->addLayout(brand);
    column->addWidget(divider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column cannot grow sideways, so long labels are elided rather than scrolled to.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* inner = new QWidget(scroll);
    inner->setAutoFillBackground(false);
    inner->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 4, 0, 4);
    innerColumn->setSpacing(6);
    if (model.tabs.size() >= 2)
        innerColumn->addWidget(accountSwitcher(model));
    if (QWidget* nav = moduleNav(model))
        innerColumn->addWidget(nav);
    // Takes up the spare height, so a short navigation stays at the top.
    innerColumn->addStretch();
    scroll->setWidget(inner);
    // With the viewport unfilled, the sidebar's own colour shows behind the list.
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // A window that syncs by itself (a supervisor's) has no sync action.
    if (!model.showsSync)
        return;
    column->addWidget(divider(this));
    column->addWidget(syncAction(model));
    if (!model.online)
        column->addWidget(offlineBanner(model));
}

// Makes one button for each visible account type, in the order of the tabs; a button's position in
// that list is the number handed to m_onSelectTab. The box sits in a holder that supplies the
// outer margins, and the holder is what the caller adds.
QWidget* DesktopSidebar::accountSwitcher(const Model& model)
{
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("accountSwitcher"));
    box->setStyleSheet(QStringLiteral("QFrame#accountSwitcher { background: rgba(255,255,255,18); border-radius: 10px; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    QButtonGroup* group = ChoiceButton::exclusiveGroup(box);
    for (int i = 0; i < model.tabs.size(); ++i) {
        const QString key = model.tabs.at(i);
        const QString glyph = key == QLatin1String("merchant")      ? QStringLiteral("🏪")
                              : key == QLatin1String("institution") ? QStringLiteral("🏢")
                                                                    : QStringLiteral("👤");
        // Labels are matched to tabs by position; a tab with no label at its position shows its
        // key.
        const QString label = model.tabLabels.value(i, key);
        auto* button = new ChoiceButton(box, ChoiceButton::Kind::Tab);
        button->setObjectName(QStringLiteral("switcher_") + key);
        // The button has no text of its own, since the icon and label are child widgets, so a
        // screen reader needs this name.
        button->setAccessibleName(label);
        button->setToolTip(label);
        button->setChecked(i == model.selected);
        group->addButton(button);
        // The colours are picked once from the model and do not follow the checked state: a new
        // selection gets its look when the sidebar is built again from a model with the new index.
        const bool selected = i == model.selected;
        LedgioTheme::setSheet(button, selected ? QStringLiteral("QPushButton { background: @card; color: @text; border-radius: 8px;"
                                                        " padding: 4px 2px; font-weight: bold; }")
                                       : QStringLiteral("QPushButton { background: transparent; color: white; border-radius: 8px;"
                                                        " padding: 4px 2px; font-weight: normal; }"));
        auto* cellLayout = new QVBoxLayout(button);
        cellLayout->setContentsMargins(2, 4, 2, 4);
        cellLayout->setSpacing(0);
        auto* icon = new QLabel(button);
        icon->setPixmap(GlyphIcon::make(glyph, Qt::white).pixmap(18, 18));
        icon->setAlignment(Qt::AlignCenter);
        // The icon and the text cover the button, so both must let the mouse through for the click
        // to arrive.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->setStyleSheet(QStringLiteral("background: transparent;"));
        auto* text = new ElidedLabel(label, button);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        LedgioTheme::setSheet(text, selected ? QStringLiteral("color: @text; background: transparent; font-weight: bold;")
                                     : QStringLiteral("color: white; background: transparent;"));
        // The text's width is ignored and the buttons share the row with equal stretch, so a long
        // label elides instead of taking room from its neighbours.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        cellLayout->addWidget(icon);
        cellLayout->addWidget(text);
        button->setMinimumHeight(50);
        // Both modules are reset before the callback runs, so a sidebar built inside it already
        // reads "home" from the notifiers. As clicked fires on a repeated press too, pressing the
        // tab already shown also returns to its home.
        connect(button, &QPushButton::clicked, this, [this, i] {
            // A click on the switcher starts both modules from their home.
            desktopMerchantModule().setValue(QStringLiteral("home"));
            desktopInstitutionModule().setValue(QStringLiteral("home"));
            if (m_onSelectTab)
                m_onSelectTab(i);
        });
        row->addWidget(button, 1);
    }
    auto* holder = new QWidget(this);
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(10, 4, 10, 4);
    margins->addWidget(box);
    return holder;
}

// Returns null when the selected account type has no modules, and the constructor then adds
// nothing. The caller gets a widget with one heading for each section and the section's buttons
// below it.
QWidget* DesktopSidebar::moduleNav(const Model& model)
{
    if (model.tabs.isEmpty())
        return nullptr;
    // value() gives an empty key for an index out of range, which matches neither type and so ends
    // in no navigation.
    const QString key = model.tabs.value(model.selected);
    NavSections sections;
    // The sections, the notifier and the label function are chosen together and must belong to the
    // same account type, or a button would open its key in the other frame.
    ValueNotifier* notifier = nullptr;
    std::function<QString(int, const QString&)> sectionLabel;
    if (key == QLatin1String("merchant")) {
        sections = merchantNavSections(model.isOwner);
        notifier = &desktopMerchantModule();
        sectionLabel = merchantNavSectionLabel;
    } else if (key == QLatin1String("institution")) {
        sections = institutionNavSectionsFor(model.instHasInventory, model.instHasProjects);
        notifier = &desktopInstitutionModule();
        sectionLabel = institutionNavSectionLabel;
    } else {
        return nullptr;
    }
    auto* nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("moduleNav"));
    auto* column = new QVBoxLayout(nav);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (int i = 0; i < sections.size(); ++i) {
        // The heading is found by the section's position, so the section lists and the label
        // functions must keep the same order.
        auto* heading = new ElidedLabel(sectionLabel(i, model.language), nav);
        heading->setObjectName(QStringLiteral("navSection"));
        heading->setContentsMargins(18, 10, 18, 4);
        QFont small = heading->font();
        // Scaled from the inherited size, so a 10 pt font gives 8.5 pt headings.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        small.setBold(true);
        heading->setFont(small);
        heading->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140);"));
        column->addWidget(heading);
        for (const MerchantNavItem& item : sections.at(i)) {
            const QString label = item.key == QLatin1String("home") ? merchantHomeLabel(model.language)
                                                                     : LedgioLocalizations::t(model.language, item.key);
            // The buttons of one navigation share a notifier, and that is what leaves just one of
            // them selected; no button group is made here.
            column->addWidget(new NavItemButton(item.key, item.glyph, label, *notifier, nav));
        }
    }
    return nav;
}

// The object names given here, together with SyncIcon's own, are the ones setSync looks up; a
// rename must be made in both places, or the update is silently left out.
QWidget* DesktopSidebar::syncAction(const Model& model)
{
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("syncAction"));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(model.syncTooltip);
    button->setAccessibleName(model.syncLabel);
    button->setStyleSheet(QStringLiteral("QPushButton#syncAction { background: transparent; border-radius: 8px; padding: 0; }"
                                         "QPushButton#syncAction:hover { background: rgba(255,255,255,24); }"));
    // The line says all it has to say (what waits to be sent, in any
    // language): it wraps within the column and the entry grows with it.
    button->setMinimumHeight(40);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(14, 4, 14, 4);
    row->setSpacing(10);
    row->addWidget(new SyncIcon(model.syncColor, button), 0, Qt::AlignVCenter);
    QLabel* label = plainLabel(model.syncLabel, button, QStringLiteral("syncLabel"));
    wrapWithin(label);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(label, 1);
    connect(button, &QPushButton::clicked, this, [this] {
        if (m_onSync)
            m_onSync();
    });
    auto* holder = new QWidget(this);
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(8, 0, 8, 0);
    margins->addWidget(button);
    return holder;
}

// Does nothing in a sidebar built without the sync action. It leaves the offline banner as it is,
// since that is decided when the column is built.
void DesktopSidebar::setSync(const QColor& color, const QString& tooltip, const QString& label)
{
    auto* button = findChild<QPushButton*>(QStringLiteral("syncAction"));
    if (!button)
        return;
    button->setToolTip(tooltip);
    button->setAccessibleName(label);
    // SyncIcon has no Q_OBJECT, so it is looked up as a QWidget and a cast cannot be checked at
    // run time: no other child of the button may carry this name.
    if (auto* icon = button->findChild<QWidget*>(QStringLiteral("syncIcon")))
        static_cast<SyncIcon*>(icon)->setDot(color);
    if (auto* text = button->findChild<QLabel*>(QStringLiteral("syncLabel")))
        text->setText(label);
}

// Built just for a model that is offline. The text is in the model's language and is elided when
// the column is too narrow for it.
QWidget* DesktopSidebar::offlineBanner(const Model& model)
{
    auto* banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("offlineBanner"));
    LedgioTheme::setSheet(banner, QStringLiteral("QFrame#offlineBanner { background: @offline; border-radius: 8px; }"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    auto* icon = new QLabel(banner);
    icon->setPixmap(GlyphIcon::make(QStringLiteral("📵"), Qt::black).pixmap(18, 18));
    icon->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(icon);
    auto* text = new ElidedLabel(LedgioLocalizations::t(model.language, QStringLiteral("offline_banner")), banner);
    text->setObjectName(QStringLiteral("offlineText"));
    LedgioTheme::setSheet(text, QStringLiteral("color: @text; background: transparent;"));
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(text, 1);
    auto* holder = new QWidget(this);
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(10, 0, 10, 0);
    margins->addWidget(banner);
    return holder;
}

}  // namespace ledgio
