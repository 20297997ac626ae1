// The desktop kit: the three openers, the title bar and the dashboard pieces.
#include "kit/desktop_layout.h"
#include "kit/desktop_sidebar.h"
#include "core/ledgio_notification_service.h"
#include "core/file_io.h"
#include "core/number_text.h"
#include "core/value_notifier.h"
#include "kit/app_dialog.h"
#include "kit/chevron_label.h"
#include "kit/confirm_delete_dialog.h"
#include "kit/dashboard_header_banner.h"
#include "kit/desktop_action_button.h"
#include "kit/desktop_empty_hint.h"
#include "kit/desktop_kpi_row.h"
#include "kit/desktop_topbar.h"
#include "kit/glyph_icon.h"
#include "kit/desktop_window_close_button.h"
#include "kit/elided_label.h"
#include "kit/field_problem.h"
#include "kit/form_sheet.h"
#include "kit/keyboard_habits.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/record_table_view.h"
#include "kit/settings_tile.h"
#include "kit/theme.h"
#include "kit/unsaved_input.h"
#include "l10n/app_localizations.h"
#include "support/accessible_walk.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QAccessible>
#include <QApplication>
#include <cmath>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSet>
#include <QShortcut>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Starts an opener and keeps what it completes with.
struct Opened
{
    bool done = false;
    Navigator::Result result;
};

QCoro::Task<> answerOf(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> into)
{
    *into = co_await std::move(task);
}

QCoro::Task<> track(QCoro::Task<Navigator::Result> task, std::shared_ptr<Opened> into)
{
    into->result = co_await std::move(task);
    into->done = true;
}

// The columns and rows a widget inks, against the colour of its corner.
struct Ink
{
    int left = -1, right = -1, top = -1, bottom = -1;
    int apexRow = -1;  // a row inked in the leftmost inked column
    bool any() const { return left >= 0; }
};

// The ink of `widget`, or of the part `area` of it.
Ink inkOf(QWidget* widget, const QRect& area = QRect(QPoint(0, 0), QSize(-1, -1)))
{
    const QImage image = widget->grab(area).toImage();
    const QRgb ground = image.pixel(0, 0);
    Ink ink;
    const auto inked = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) + std::abs(qBlue(p) - qBlue(ground))
               > 120;
    };
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (!inked(x, y))
                continue;
            if (ink.left < 0) {
                ink.left = x;
                ink.apexRow = y;
            }
            ink.right = x;
            ink.top = ink.top < 0 ? y : std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    const qreal ratio = image.devicePixelRatio();
    ink.left = int(ink.left / ratio);
    ink.right = int(ink.right / ratio);
    ink.top = int(ink.top / ratio);
    ink.bottom = int(ink.bottom / ratio);
    ink.apexRow = int(ink.apexRow / ratio);
    return ink;
}

QWidget* cardOf(RouteFrame* route)
{
    return route ? route->content() : nullptr;
}

// A screen with two fields, as the modules' screens hold.
QWidget* twoFields(const QString& name)
{
    auto* screen = new QWidget;
    screen->setObjectName(name);
    auto* column = new QVBoxLayout(screen);
    for (const char* field : {"first", "second"}) {
        auto* edit = new QLineEdit(screen);
        edit->setObjectName(QLatin1String(field));
        column->addWidget(edit);
    }
    return screen;
}

// Opens `screen` the way `how` names over `host`.
void openAs(const QString& how, QWidget* host, QWidget* screen, std::shared_ptr<Opened> opened)
{
    if (how == QLatin1String("popup"))
        track(DesktopLayout::showModulePopup(host, screen), opened);
    else if (how == QLatin1String("panel"))
        track(DesktopLayout::showSidePanel(host, screen), opened);
    else if (how == QLatin1String("page"))
        track(DesktopLayout::showPage(host, screen, QStringLiteral("Back")), opened);
    else
        track([](QWidget* context, QWidget* content) -> QCoro::Task<Navigator::Result> {
            const auto value = co_await showAdaptiveSheet<QVariant>(context, [content](QWidget* sheet) {
                content->setParent(sheet);
                return content;
            });
            co_return value ? Navigator::Result(*value) : std::nullopt;
        }(host, screen), opened);
}

}  // namespace

// The application's look as it was, put back when a test that applies a
// theme ends.
struct LookKept
{
    LookKept()
        : sheet(qApp->styleSheet()), palette(QApplication::palette()), font(QApplication::font()),
          direction(QApplication::layoutDirection())
    {
    }
    ~LookKept()
    {
        qApp->setStyleSheet(sheet);
        QApplication::setPalette(palette);
        QApplication::setFont(font);
        QApplication::setLayoutDirection(direction);
    }
    LookKept(const LookKept&) = delete;
    LookKept& operator=(const LookKept&) = delete;

    const QString sheet;
    const QPalette palette;
    const QFont font;
    const Qt::LayoutDirection direction;
};

class DesktopKitTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    QWidget* window(const QSize& size, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        m_window = exposedWindow(size, direction);
        return m_window.get();
    }

    // A list of three rows that opens them, in a column of an active window.
    RecordTableView* listInActiveWindow(QStandardItemModel*& model)
    {
        QWidget* host = window(QSize(600, 400));
        QApplication::setActiveWindow(host);
        auto* column = new QVBoxLayout(host);
        model = new QStandardItemModel(3, 2, host);
        auto* records = new RecordTableView(model, 1, 40, true, QStringLiteral("en"), host);
        column->addWidget(records);
        host->show();
        return records;
    }

private Q_SLOTS:
    void cleanup() { m_window.reset(); }

    // Icons drawn from the fonts are kept for the next run, which takes
    // them as they were drawn; a file another program or other fonts drew,
    // or one cut short, is drawn again and written whole.
    void iconsFromTheFontsAreKeptForTheNextRun()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cache/drawn-icons"));
        const auto pixels = [](const QIcon& icon) { return icon.pixmap(40, 40).toImage().convertToFormat(QImage::Format_ARGB32); };
        const QString receipt = QStringLiteral("🧾");
        const QColor ink = LedgioTheme::colour(ColourRole::Ink);

        GlyphIcon::forgetDrawn();
        QCOMPARE(test::await(GlyphIcon::keepBetweenRuns(file, "this program")), 0);
        const QImage drawn = pixels(GlyphIcon::make(receipt, ink, 40));
        const QImage box = pixels(GlyphIcon::make(QStringLiteral("📦"), ink, 40));
        GlyphIcon::make(QStringLiteral("✓"), ink, 40);  // a sign drawn as lines: nothing to keep
        QTRY_VERIFY(QFileInfo(file).size() > 0);

        // The next run: both icons from the fonts are read and shown as drawn.
        GlyphIcon::forgetDrawn();
        QCOMPARE(test::await(GlyphIcon::keepBetweenRuns(file, "this program")), 2);
        QCOMPARE(pixels(GlyphIcon::make(receipt, ink, 40)), drawn);
        QCOMPARE(pixels(GlyphIcon::make(QStringLiteral("📦"), ink, 40)), box);

        // Another program's file is not taken; once this run drew an icon
        // the file is its own.
        GlyphIcon::forgetDrawn();
        const QByteArray before = [&file]() {
            QFile read(file);
            return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
        }();
        QCOMPARE(test::await(GlyphIcon::keepBetweenRuns(file, "another build")), 0);
        QCOMPARE(pixels(GlyphIcon::make(receipt, ink, 40)), drawn);
        QTRY_VERIFY(test::await(readFileAsync(file)).value_or(QByteArray()) != before);
        const qint64 whole = QFileInfo(file).size();
        GlyphIcon::forgetDrawn();
        QCOMPARE(test::await(GlyphIcon::keepBetweenRuns(file, "another build")), 1);

        // A file cut short is drawn again and written whole.
        QFile::resize(file, QFileInfo(file).size() - 100);
        GlyphIcon::forgetDrawn();
        QCOMPARE(test::await(GlyphIcon::keepBetweenRuns(file, "another build")), 0);
        QCOMPARE(pixels(GlyphIcon::make(receipt, ink, 40)), drawn);
        QTRY_COMPARE(QFileInfo(file).size(), whole);
        GlyphIcon::forgetDrawn();
        QCOMPARE(test::await(GlyphIcon::keepBetweenRuns(file, "another build")), 1);
        QCOMPARE(pixels(GlyphIcon::make(receipt, ink, 40)), drawn);
        GlyphIcon::forgetDrawn();
    }

    void modulePopupSize_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("popup");
        QTest::newRow("usual window") << QSize(1280, 800) << QSize(880, 736);
        QTest::newRow("smallest window") << QSize(1000, 640) << QSize(880, 576);
        QTest::newRow("large display") << QSize(2560, 1440) << QSize(880, 760);
    }
    void modulePopupSize()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, popup);
        QWidget* host = this->window(window);
        auto opened = std::make_shared<Opened>();
        track(DesktopLayout::showModulePopup(host, new QLabel(QStringLiteral("Inventory"))), opened);
        RouteFrame* route = Navigator::rootOf(host)->top();
        QVERIFY(route);
        QTRY_COMPARE(cardOf(route)->size(), popup);
        // Centred across, a little above the middle.
        QTRY_COMPARE(cardOf(route)->geometry().center().x(), QRect(QPoint(), window).center().x());
        const QRect card = cardOf(route)->geometry();
        QVERIFY(card.top() < (window.height() - popup.height()) / 2 || window.height() - popup.height() <= 64);
        // Follows the window when it is resized.
        host->resize(window + QSize(-200, -100));
        QTRY_COMPARE(cardOf(route)->size(), DesktopLayout::modulePopupSize(window + QSize(-200, -100)));
    }

    void theModulePopupClosesOnlyByItsButtonOrItsScreen()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QStringLiteral("fr")));
        QWidget* host = window(QSize(1280, 800));
        auto opened = std::make_shared<Opened>();
        track(DesktopLayout::showModulePopup(host, new QLabel(QStringLiteral("Customers"))), opened);
        RouteFrame* route = Navigator::rootOf(host)->top();
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(10, 10));  // on the backdrop
        QVERIFY(neverWithin([&] { return opened->done; }));
        QCOMPARE(Navigator::rootOf(host)->depth(), 1);

        auto* close = route->findChild<DesktopWindowCloseButton*>();
        QVERIFY(close);
        QLocale::setDefault(before);
        // A screen reader sees a button named in the application's language.
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(close);
        QVERIFY(seen);
        QCOMPARE(seen->role(), QAccessible::Button);
        QCOMPARE(seen->text(QAccessible::Name), QStringLiteral("Fermer"));
        // The button sits at the left end of the bar, also right to left.
        QVERIFY(close->mapTo(route->content(), QPoint()).x() < 40);
        QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(8, 8));
        QTRY_VERIFY(opened->done);
        QVERIFY(!opened->result.has_value());
        QCOMPARE(Navigator::rootOf(host)->depth(), 0);

        // A screen that closes itself hands its value to the opener.
        auto second = std::make_shared<Opened>();
        auto* screen = new QLabel(QStringLiteral("Sales"));
        track(DesktopLayout::showModulePopup(host, screen), second);
        QVERIFY(Navigator::closeRoute(screen, QVariant(QStringLiteral("saved"))));
        QTRY_VERIFY(second->done);
        QCOMPARE(second->result.value().toString(), QStringLiteral("saved"));
    }

    void pagesPushedInsideAPopupStayInIt()
    {
        QWidget* host = window(QSize(1280, 800));
        auto* screen = new QLabel(QStringLiteral("Invoices"));
        auto opened = std::make_shared<Opened>();
        track(DesktopLayout::showModulePopup(host, screen), opened);
        Navigator* inner = Navigator::of(screen);
        QVERIFY(inner != Navigator::rootOf(host));
        auto* page = new QLabel(QStringLiteral("Invoice 12"));
        auto pushed = std::make_shared<Opened>();
        track(inner->push(page), pushed);
        QCOMPARE(inner->depth(), 1);
        QVERIFY(cardOf(Navigator::rootOf(host)->top())->isAncestorOf(page));
        QVERIFY(inner->maybePop(QVariant(3)));
        QTRY_VERIFY(pushed->done);
        QCOMPARE(pushed->result->toInt(), 3);
        QVERIFY(!opened->done);
    }

    void sidePanelAtTheEndEdge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("left");
        QTest::newRow("Arabic: left edge") << Qt::RightToLeft << 0;
        QTest::newRow("English: right edge") << Qt::LeftToRight << 1280 - 380;
    }
    void sidePanelAtTheEndEdge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, left);
        QWidget* host = window(QSize(1280, 800), direction);
        auto opened = std::make_shared<Opened>();
        track(DesktopLayout::showSidePanel(host, new QLabel(QStringLiteral("Settings"))), opened);
        RouteFrame* route = Navigator::rootOf(host)->top();
        QTRY_COMPARE(cardOf(route)->geometry(), QRect(left, 0, 380, 800));
        // A language change under the open panel takes it to the new end edge.
        const Qt::LayoutDirection other = direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
        host->window()->setLayoutDirection(other);
        QTRY_COMPARE(cardOf(route)->geometry(), QRect(left == 0 ? 1280 - 380 : 0, 0, 380, 800));
        host->window()->setLayoutDirection(direction);
        QTRY_COMPARE(cardOf(route)->geometry(), QRect(left, 0, 380, 800));
        // A click outside closes it with no value.
        const QPoint outside = direction == Qt::RightToLeft ? QPoint(900, 400) : QPoint(100, 400);
        QTest::mouseClick(route, Qt::LeftButton, {}, outside);
        QTRY_VERIFY(opened->done);
        QVERIFY(!opened->result.has_value());

        // Its own close button, in sight, closes it too.
        auto again = std::make_shared<Opened>();
        track(DesktopLayout::showSidePanel(host, new QLabel(QStringLiteral("Notifications"))), again);
        RouteFrame* panel = Navigator::rootOf(host)->top();
        QVERIFY(panel);
        auto* close = panel->findChild<DesktopWindowCloseButton*>();
        QVERIFY(close);
        QTRY_VERIFY(close->isVisible() && close->isEnabled());
        // Once the panel has slid in, the button lies inside the window.
        QTRY_VERIFY(QRect(QPoint(0, 0), host->window()->size())
                            .contains(close->mapTo(host->window(), close->rect().center())));
        close->click();
        QTRY_VERIFY(again->done);
        QVERIFY(!again->result.has_value());
    }

    // On a short window a long sheet scrolls its fields; its buttons stay in sight.
    void aLongSheetKeepsItsButtonsInSight()
    {
        class TallSheet : public FormSheet
        {
        public:
            explicit TallSheet(QWidget* parent)
                : FormSheet(QStringLiteral("en"), QStringLiteral("Tall"), parent)
            {
                for (int i = 0; i < 25; ++i)
                    form()->addRow(QStringLiteral("Field %1").arg(i), new QLineEdit(this));
            }
            bool save() override { return false; }
        };
        QWidget* host = window(QSize(1000, 500));
        QPointer<TallSheet> sheet;
        auto result = std::make_shared<std::optional<QString>>();
        [](QWidget* context, QPointer<TallSheet>* made, std::shared_ptr<std::optional<QString>> into) -> QCoro::Task<> {
            *into = co_await showAdaptiveSheet<QString>(context, [made](QWidget* card) {
                auto* tall = new TallSheet(card);
                *made = tall;
                return tall;
            });
        }(host, &sheet, result);
        QTRY_VERIFY(sheet && sheet->isVisible());
        for (QPushButton* button : {sheet->saveButton(), sheet->cancelButton()}) {
            QTRY_VERIFY(button->isVisible());
            const QRect inWindow(button->mapTo(host, QPoint(0, 0)), button->size());
            QVERIFY2(QRect(QPoint(0, 0), host->size()).contains(inWindow), qPrintable(button->objectName()));
        }
        // Tab still reaches the last field, and the fields scroll it into sight.
        const QList<QLineEdit*> fields = sheet->findChildren<QLineEdit*>();
        QVERIFY(fields.last()->visibleRegion().isEmpty());
        fields[fields.size() - 2]->setFocus();
        QTest::keyClick(fields[fields.size() - 2], Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), fields.last());
        QTRY_COMPARE(fields.last()->visibleRegion().boundingRect().height(), fields.last()->height());
        QVERIFY(Navigator::closeRoute(sheet, QVariant(QStringLiteral("done"))));
    }

    void sheets()
    {
        QWidget* host = window(QSize(1280, 800));
        auto tall = std::make_shared<std::optional<QString>>();
        QPointer<QWidget> content;
        auto run = [](QWidget* context, QPointer<QWidget>* made, std::shared_ptr<std::optional<QString>> into) -> QCoro::Task<> {
            *into = co_await showAdaptiveSheet<QString>(context, [made](QWidget* sheet) {
                auto* big = new QWidget(sheet);
                big->setMinimumSize(900, 1200);
                *made = big;
                return big;
            });
        };
        run(host, &content, tall);
        RouteFrame* route = Navigator::of(host)->top();
        QVERIFY(route && content);
        QTRY_COMPARE(cardOf(route)->size(), QSize(560, 700));
        // A click on the backdrop does nothing; the content closes it with a value.
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(neverWithin([&] { return tall->has_value(); }));
        QVERIFY(Navigator::closeRoute(content, QVariant(QStringLiteral("cash"))));
        QTRY_COMPARE(tall->value_or(QString()), QStringLiteral("cash"));

        // A sheet opened from inside a module popup is drawn within it.
        auto* screen = new QLabel(QStringLiteral("Products"));
        auto opened = std::make_shared<Opened>();
        track(DesktopLayout::showModulePopup(host, screen), opened);
        auto small = std::make_shared<std::optional<QString>>();
        QPointer<QWidget> inner;
        run(screen, &inner, small);
        QVERIFY(inner);
        QVERIFY(cardOf(Navigator::rootOf(host)->top())->isAncestorOf(inner));
        QCOMPARE(Navigator::rootOf(host)->depth(), 1);
    }

    // Scroll bars are thin and drawn in a quiet shade, never in the brand's
    // teal, in the light and dark looks alike; their handle still shows.
    void scrollBarsAreThinAndQuiet_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void scrollBarsAreThinAndQuiet()
    {
        QFETCH(bool, dark);
        const LookKept kept;
        LedgioTheme::apply(dark, QStringLiteral("en"));
        QWidget* host = window(QSize(400, 300));
        auto* area = new QScrollArea(host);
        area->setGeometry(0, 0, 400, 300);
        auto* tall = new QWidget;
        tall->setMinimumSize(380, 3000);
        area->setWidget(tall);
        area->show();
        QScrollBar* bar = area->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY2(bar->width() <= 10, qPrintable(QString::number(bar->width())));
        const QImage drawn = bar->grab().toImage();
        const QSet<QRgb> teal{LedgioTheme::colour(ColourRole::Primary).rgb(), LedgioTheme::colour(ColourRole::PrimaryDeep).rgb()};
        QSet<QRgb> seen;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                seen.insert(drawn.pixelColor(x, y).rgb());
        }
        QVERIFY(!seen.intersects(teal));
        QVERIFY2(seen.size() > 1, "the handle is drawn apart from the track");
    }

    // The button the keyboard is on shows a ring in a colour of its own,
    // whether it takes the common fill or a fill of its own, and only then.
    void theFocusedButtonShowsARing()
    {
        const LookKept kept;
        LedgioTheme::apply(false, QStringLiteral("en"));
        QWidget* host = window(QSize(400, 200));
        auto* common = new QPushButton(QStringLiteral("Save"), host);
        common->setGeometry(20, 20, 200, 44);
        auto* own = new QPushButton(QStringLiteral("Delete"), host);
        own->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #C62828; border-radius: 8px; }"));
        own->setGeometry(20, 80, 200, 44);
        // A tool button that shows only its icon, as the bars' buttons do.
        auto* tool = new QToolButton(host);
        tool->setIcon(GlyphIcon::make(QStringLiteral("⚙"), LedgioTheme::colour(ColourRole::Primary), 24));
        tool->setAutoRaise(true);
        tool->setAccessibleName(QStringLiteral("Settings"));
        tool->setGeometry(240, 20, 44, 44);
        // The top bar's bell, whose button has a look of its own.
        auto* bar = new DesktopTopbar(QIcon(), QStringLiteral("Shop"), QString(), QDate(2026, 1, 1), {}, {}, QString(), host);
        bar->setGeometry(0, 130, 400, 60);
        bar->show();
        auto* bell = bar->findChild<QToolButton*>(QStringLiteral("topbarBell"));
        QVERIFY(bell);
        for (QWidget* button : host->findChildren<QAbstractButton*>())
            button->show();
        QApplication::setActiveWindow(host);
        QVERIFY(QTest::qWaitForWindowActive(host));
        const auto ringed = [](QWidget* button) {
            const QImage drawn = button->grab().toImage();
            const QColor ring(LedgioTheme::rgb(ColourRole::FocusRing));
            int count = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor c = drawn.pixelColor(x, y);
                    count += qAbs(c.red() - ring.red()) + qAbs(c.green() - ring.green()) + qAbs(c.blue() - ring.blue()) < 40;
                }
            }
            return count > 2 * button->width();
        };
        // The ring goes round the button's edge, never across its label.
        const auto ringAcrossLabel = [](QWidget* button) {
            const QImage drawn = button->grab().toImage();
            const QColor ring(LedgioTheme::rgb(ColourRole::FocusRing));
            for (int y = 5; y < drawn.height() - 5; ++y) {
                for (int x = 5; x < drawn.width() - 5; ++x) {
                    const QColor c = drawn.pixelColor(x, y);
                    if (qAbs(c.red() - ring.red()) + qAbs(c.green() - ring.green()) + qAbs(c.blue() - ring.blue()) < 40)
                        return true;
                }
            }
            return false;
        };
        for (QWidget* button : {static_cast<QWidget*>(common), static_cast<QWidget*>(own), static_cast<QWidget*>(tool),
                                static_cast<QWidget*>(bell)}) {
            const QString name = button->accessibleName().isEmpty() ? qobject_cast<QAbstractButton*>(button)->text()
                                                                    : button->accessibleName();
            QVERIFY2(!ringed(button), qPrintable(name));
            button->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY2(button->hasFocus(), qPrintable(name));
            QVERIFY2(ringed(button), qPrintable(name));
            if (qobject_cast<QPushButton*>(button))
                QVERIFY2(!ringAcrossLabel(button), qPrintable(name));
        }
    }

    // A button with an icon and a text shows them side by side in its
    // middle, the icon at the start of the text: at its right in right to
    // left, at its left otherwise; with the common look or a look of its own.
    void aButtonsIconStandsAtTheStartOfItsText_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("ownLook");
        for (const bool rightToLeft : {true, false}) {
            for (const bool ownLook : {false, true}) {
                QTest::addRow("%s, %s", rightToLeft ? "right to left" : "left to right",
                              ownLook ? "a look of its own" : "the common look")
                    << rightToLeft << ownLook;
            }
        }
    }
    void aButtonsIconStandsAtTheStartOfItsText()
    {
        QFETCH(bool, rightToLeft);
        QFETCH(bool, ownLook);
        const LookKept kept;
        LedgioTheme::apply(false, rightToLeft ? QStringLiteral("ar") : QStringLiteral("en"));
        QWidget* host = window(QSize(480, 100), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QVERIFY(host);
        auto* button = new QPushButton(rightToLeft ? QStringLiteral("تسجيل الدخول عبر Google")
                                                   : QStringLiteral("Sign in with Google"),
                                       host);
        if (ownLook)
            button->setStyleSheet(QStringLiteral("QPushButton { background: #37474F; padding: 10px 24px; }"));
        // The icon told apart by a colour nothing else on the button has.
        QPixmap mark(button->iconSize());
        mark.fill(Qt::magenta);
        button->setIcon(QIcon(mark));
        button->setGeometry(20, 20, 440, 48);
        button->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        const QPair<int, int> icon = columnsNear(button, Qt::magenta, 30);
        const QPair<int, int> text = columnsNear(button, Qt::white, 60);
        QVERIFY(icon.first >= 0);
        QVERIFY(text.first >= 0);
        const int gap = rightToLeft ? icon.first - text.second : text.first - icon.second;
        QVERIFY2(gap > 0 && gap <= 12, qPrintable(QStringLiteral("icon %1-%2, text %3-%4")
                                                      .arg(icon.first).arg(icon.second).arg(text.first).arg(text.second)));
        const int middle = (std::min(icon.first, text.first) + std::max(icon.second, text.second)) / 2;
        QVERIFY2(qAbs(middle - button->width() / 2) <= 8, qPrintable(QString::number(middle)));
    }

    // The sync entry at the foot of the sidebar says all it has to say in
    // each language and window: a long line (changes waiting to be sent)
    // wraps within the column rather than losing its end, and the entry
    // stays clear of the offline banner under it.
    void theSyncEntryShowsItsWholeLine_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char* language : {"ar", "en", "fr"}) {
            for (const QSize size : {QSize(1280, 800), QSize(1000, 640)}) {
                QTest::addRow("%s %dx%d", language, size.width(), size.height())
                    << QString::fromLatin1(language) << size;
            }
        }
    }
    void theSyncEntryShowsItsWholeLine()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const LookKept kept;
        LedgioTheme::apply(false, language);
        QWidget* host = window(size, language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        QVERIFY(host);
        const auto text = [&language](const char* key) { return LedgioLocalizations::t(language, QLatin1String(key)); };
        DesktopSidebar::Model model;
        model.language = language;
        model.tabs = QStringList{QStringLiteral("merchant")};
        model.tabLabels = QStringList{text("home.merchant")};
        model.syncColor = LedgioTheme::colour(ColourRole::Danger);
        model.syncTooltip = text("home.neverSynced");
        model.syncLabel = text("home.sync") + QStringLiteral(" · ")
                          + LedgioLocalizations::fill(text("home.syncWaiting"),
                                                      {{QStringLiteral("{count}"), QStringLiteral("128")}});
        model.online = false;
        auto* sidebar = new DesktopSidebar(model, {}, {}, host);
        auto* row = new QHBoxLayout(host);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(sidebar);
        row->addStretch();
        sidebar->show();

        auto* entry = sidebar->findChild<QPushButton*>(QStringLiteral("syncAction"));
        QVERIFY(entry);
        auto* line = entry->findChild<QLabel*>(QStringLiteral("syncLabel"));
        QVERIFY(line);
        QCOMPARE(line->text(), model.syncLabel);
        QCOMPARE(entry->accessibleName(), model.syncLabel);
        QTRY_COMPARE(textsCutOff(sidebar), QStringList());
        const auto within = [sidebar](const QWidget* widget) {
            return QRect(widget->mapTo(sidebar, QPoint(0, 0)), widget->size());
        };
        auto* banner = sidebar->findChild<QWidget*>(QStringLiteral("offlineBanner"));
        QVERIFY(banner);
        QVERIFY2(within(entry).contains(within(line)), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                                      .arg(within(line).x()).arg(within(line).width())
                                                                      .arg(within(entry).x()).arg(within(entry).width())));
        QVERIFY(sidebar->rect().contains(within(entry)));
        QVERIFY(sidebar->rect().contains(within(banner)));
        QVERIFY(within(entry).bottom() < within(banner).top());
    }

    // A choice shows its arrow inside its rounded field at the end of the
    // reading way, with no box of its own drawn around the arrow.
    void aChoiceShowsItsArrowInsideItsField_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void aChoiceShowsItsArrowInsideItsField()
    {
        QFETCH(bool, rightToLeft);
        const LookKept kept;
        LedgioTheme::apply(false, QStringLiteral("en"));
        QWidget* host = window(QSize(400, 120));
        host->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        auto* choice = new QComboBox(host);
        choice->addItem(QString());
        choice->setGeometry(20, 20, 240, 44);
        choice->show();
        QTRY_VERIFY(choice->isVisible());
        const QImage drawn = choice->grab().toImage();
        // The dark pixels (darker than the field's border) inside the border.
        QRect dark;
        for (int y = 3; y < drawn.height() - 3; ++y) {
            for (int x = 3; x < drawn.width() - 3; ++x) {
                if (qGray(drawn.pixel(x, y)) < 150)
                    dark |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY2(!dark.isEmpty(), "no arrow drawn");
        QVERIFY2(dark.width() <= 14 && dark.height() <= 10,
                 qPrintable(QStringLiteral("a box around the arrow: %1x%2").arg(dark.width()).arg(dark.height())));
        const int fromEnd = rightToLeft ? dark.left() : drawn.width() - 1 - dark.right();
        QVERIFY2(fromEnd < 30, qPrintable(QString::number(fromEnd)));
    }

    // A sheet that grows once shown keeps its top where it opened: a message
    // under Save leaves Save under the pointer, so the second click of a
    // double click lands on Save again. A sheet grown past the window's
    // bottom moves up only as far as it has to.
    void aGrowingSheetKeepsItsTop_data()
    {
        QTest::addColumn<int>("messageLines");
        QTest::addColumn<bool>("saveStays");
        QTest::newRow("a short message") << 2 << true;
        QTest::newRow("a message past the bottom") << 40 << false;
    }
    void aGrowingSheetKeepsItsTop()
    {
        QFETCH(int, messageLines);
        QFETCH(bool, saveStays);
        QWidget* host = window(QSize(1000, 640));
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(new QLineEdit(content));
        auto* save = new QPushButton(QStringLiteral("Save"), content);
        column->addWidget(save);
        QStringList lines;
        for (int i = 0; i < messageLines; ++i)
            lines << QStringLiteral("Please enter a name");
        auto* message = new QLabel(lines.join(QLatin1Char('\n')), content);
        message->hide();
        column->addWidget(message);
        int clicks = 0;
        QObject::connect(save, &QPushButton::clicked, message, [message, &clicks] {
            ++clicks;
            message->show();
        });
        auto opened = std::make_shared<Opened>();
        openAs(QStringLiteral("sheet"), host, content, opened);
        RouteFrame* route = Navigator::of(host)->top();
        QVERIFY(route);
        QWidget* card = cardOf(route);
        QTRY_COMPARE(card->geometry(), route->targetRect());
        const QRect before = card->geometry();
        const QPoint saveAt = save->mapTo(route, save->rect().center());

        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(card->height() > before.height());
        QTRY_COMPARE(card->geometry(), route->targetRect());
        QVERIFY(card->geometry().bottom() < route->height());
        if (saveStays) {
            QCOMPARE(card->y(), before.y());
            QCOMPARE(save->mapTo(route, save->rect().center()), saveAt);
            // The second click lands on Save.
            QCOMPARE(route->childAt(saveAt), save);
            QTest::mouseClick(route->childAt(saveAt), Qt::LeftButton);
            QCOMPARE(clicks, 2);
        } else {
            QVERIFY(card->y() < before.y());
        }
    }

    // A Save refused with a reason under a field leaves Save where it was,
    // under the pointer, in a sheet and in a dialog: a reason of one line
    // takes the room kept for it under its field, a longer one grows the
    // sheet upwards. The second click of a double click lands on Save.
    void aReasonLeavesSaveUnderThePointer_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("longReason");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        for (const char* opener : {"sheet", "dialog"}) {
            for (const bool longReason : {false, true}) {
                for (const QSize& size : {QSize(1280, 800), QSize(1000, 640)}) {
                    for (const char* language : {"en", "ar"}) {
                        QTest::addRow("%s, %s, %dx%d, %s", opener, longReason ? "long reason" : "one line",
                                      size.width(), size.height(), language)
                                << QString::fromLatin1(opener) << longReason << size << QString::fromLatin1(language);
                    }
                }
            }
        }
    }
    void aReasonLeavesSaveUnderThePointer()
    {
        QFETCH(QString, opener);
        QFETCH(bool, longReason);
        QFETCH(QSize, size);
        QFETCH(QString, language);
        // A form whose Save refuses its second field with a reason under it.
        class ReasonForm : public FormSheet
        {
        public:
            ReasonForm(const QString& language, QString reason, int* saves, QWidget* parent)
                : FormSheet(language, QStringLiteral("Expense"), parent), m_reason(std::move(reason)), m_saves(saves)
            {
                for (int i = 0; i < 3; ++i) {
                    auto* field = new QLineEdit(this);
                    m_fields << field;
                    form()->addRow(QStringLiteral("Field %1").arg(i), FieldProblem::wrap(field));
                }
            }
            bool save() override
            {
                ++*m_saves;
                FieldProblem::show(m_fields[1], m_reason, false);
                return false;
            }
            QList<QLineEdit*> m_fields;

        private:
            QString m_reason;
            int* m_saves;
        };
        const QString reason = numberProblemText(longReason ? NumberProblem::Grouping : NumberProblem::Blank, language);
        QWidget* host = window(size, language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        int saves = 0;
        QPointer<ReasonForm> form;
        if (opener == QLatin1String("dialog")) {
            form = new ReasonForm(language, reason, &saves, nullptr);
            track(AppDialog::show(host, form), std::make_shared<Opened>());
        } else {
            openAs(QStringLiteral("sheet"), host, new ReasonForm(language, reason, &saves, nullptr),
                   std::make_shared<Opened>());
            QTRY_VERIFY((form = host->findChild<ReasonForm*>()));
        }
        QVERIFY(waitForOpenedRoutes(host));
        RouteFrame* route = Navigator::of(host)->top();
        QPushButton* save = form->saveButton();
        QTRY_COMPARE(cardOf(route)->geometry(), route->targetRect());
        const QPoint saveAt = save->mapTo(host, save->rect().center());

        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(saves, 1);
        QCOMPARE(FieldProblem::shown(form->m_fields[1]), reason);
        // Once the reason is laid out at its height, and the sheet placed.
        const auto laidOut = [&] {
            for (QLabel* line : form->findChildren<QLabel*>(QStringLiteral("fieldProblem"))) {
                if (line->isVisible() && line->height() != line->heightForWidth(line->width()))
                    return false;
            }
            return cardOf(route)->geometry() == route->targetRect();
        };
        QTRY_VERIFY(laidOut());
        QVERIFY(waitForOpenedRoutes(host));
        QCOMPARE(save->mapTo(host, save->rect().center()), saveAt);
        QCOMPARE(route->childAt(route->mapFrom(host, saveAt)), static_cast<QWidget*>(save));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(saves, 2);
    }

    // Screens inside a card do not fill their background: what lies behind a
    // card (the window, a popup under a sheet) must not be readable through
    // it, whatever it holds.
    void nothingBehindACardShowsThroughIt()
    {
        QWidget* host = window(QSize(1280, 800));
        host->setAutoFillBackground(true);
        const auto paintHost = [host](const QColor& colour) {
            QPalette palette = host->palette();
            palette.setColor(QPalette::Window, colour);
            host->setPalette(palette);
        };
        auto* screen = new QWidget;  // fills nothing
        auto popup = std::make_shared<Opened>();
        track(DesktopLayout::showModulePopup(host, screen), popup);
        QWidget* popupCard = cardOf(Navigator::rootOf(host)->top());
        QVERIFY(popupCard);
        QWidget* sheetBody = nullptr;
        auto sheet = std::make_shared<Opened>();
        track(ledgio::detail::openAdaptiveSheet(screen, [&sheetBody](QWidget* card) {
            sheetBody = new QWidget(card);
            sheetBody->setMinimumSize(300, 200);
            return sheetBody;
        }), sheet);
        QVERIFY(sheetBody);
        QVERIFY(waitForOpenedRoutes(host));  // both fully shown
        const QPoint inPopup = popupCard->mapTo(host, QPoint(40, popupCard->height() - 40));
        const QPoint inSheet = sheetBody->mapTo(host, QPoint(sheetBody->width() / 2, sheetBody->height() / 2));
        QVERIFY(!sheetBody->geometry().isEmpty());

        paintHost(Qt::black);
        const QImage overBlack = host->grab().toImage();
        paintHost(Qt::white);
        const QImage overWhite = host->grab().toImage();
        for (const QPoint& point : {inPopup, inSheet}) {
            const QColor a = overBlack.pixelColor(point);
            const QColor b = overWhite.pixelColor(point);
            QVERIFY2(qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2,
                     qPrintable(QStringLiteral("%1 over black, %2 over white").arg(a.name(), b.name())));
        }
        // The top card is light, at most faintly shaded.
        QVERIFY2(overBlack.pixelColor(inSheet).lightness() > 230, qPrintable(overBlack.pixelColor(inSheet).name()));
        // The sheet over the see-through popup is not see-through itself.
        QCOMPARE(Navigator::of(screen)->top()->style().opacity, 1.0);
    }

    // What the user sees is what the window's store holds, not a fresh
    // drawing: the dashboard behind a module popup is built again on every
    // save, and an empty list in the popup (whose rows area fills its own
    // background) must not let the new dashboard be read through it.
    void aDashboardBuiltAgainBehindAPopupDoesNotShowThroughIt()
    {
        QWidget* host = window(QSize(1000, 640));
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        // Stripes of black and white across the whole window, built anew each time.
        QPointer<QWidget> dashboard;
        const auto buildDashboard = [&](bool blackFirst) {
            delete dashboard.data();
            dashboard = new QWidget(host);
            auto* stripes = new QVBoxLayout(dashboard);
            stripes->setContentsMargins(0, 0, 0, 0);
            stripes->setSpacing(0);
            for (int i = 0; i < 16; ++i) {
                auto* stripe = new QWidget(dashboard);
                stripe->setAutoFillBackground(true);
                QPalette palette = stripe->palette();
                palette.setColor(QPalette::Window, (i % 2 == 0) == blackFirst ? Qt::black : Qt::white);
                stripe->setPalette(palette);
                stripes->addWidget(stripe);
            }
            layout->addWidget(dashboard);
            dashboard->lower();
            dashboard->show();
        };
        buildDashboard(true);
        QTRY_COMPARE(dashboard->geometry(), host->rect());
        auto* screen = new QWidget;
        auto* column = new QVBoxLayout(screen);
        auto* rows = new QTableView(screen);  // an empty list
        rows->setModel(new QStandardItemModel(0, 3, rows));
        column->addWidget(rows);
        auto popup = std::make_shared<Opened>();
        track(DesktopLayout::showModulePopup(host, screen), popup);
        QVERIFY(waitForOpenedRoutes(host));  // fully shown
        const QRect area(rows->viewport()->mapTo(host, QPoint(20, 20)), rows->viewport()->size() - QSize(40, 40));
        QVERIFY(area.height() > 200);
        for (const bool blackFirst : {false, true, false}) {
            buildDashboard(blackFirst);
            layout->activate();
            host->repaint();  // drawn now, whatever the machine's pace
            const QImage seen = host->screen()->grabWindow(host->winId()).toImage();
            QVERIFY(!seen.isNull());
            int darkest = 255;
            int lightest = 0;
            for (int y = area.top(); y <= area.bottom(); y += 7) {
                const int lightness = seen.pixelColor(area.center().x(), y).lightness();
                darkest = qMin(darkest, lightness);
                lightest = qMax(lightest, lightness);
            }
            // The same faint shade over every stripe: nothing behind can be read.
            QVERIFY2(lightest - darkest <= 2, qPrintable(QStringLiteral("%1 to %2").arg(darkest).arg(lightest)));
            QVERIFY(darkest > 200);
        }
    }

    // A full page hides what lies under it: the page below is not drawn
    // again when one opens over it, while a see-through popup over a page
    // lets the page be drawn with it. What the window shows is the top page,
    // and the page below once the top one has closed.
    void aFullPageIsDrawnWithoutWhatItCovers()
    {
        QWidget* host = window(QSize(1280, 800));
        const auto solidPage = [](const QColor& colour) {
            auto* page = new QWidget;
            QPalette palette = page->palette();
            palette.setColor(QPalette::Window, colour);
            page->setPalette(palette);
            return page;
        };
        // Counts the times a widget is drawn.
        struct PaintCount : QObject
        {
            int count = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    ++count;
                return false;
            }
        };
        const QPoint middle = host->rect().center();
        const auto seen = [host, middle] {
            return host->screen()->grabWindow(host->winId()).toImage().pixelColor(middle);
        };
        QWidget* below = solidPage(Qt::blue);
        auto first = std::make_shared<Opened>();
        track(Navigator::attach(host)->push(below), first);
        QVERIFY(waitForOpenedRoutes(host));
        QTRY_COMPARE(seen(), QColor(Qt::blue));

        PaintCount belowPaints;
        below->installEventFilter(&belowPaints);
        QWidget* above = solidPage(Qt::red);
        PaintCount abovePaints;
        above->installEventFilter(&abovePaints);
        auto second = std::make_shared<Opened>();
        track(Navigator::of(host)->push(above), second);
        QVERIFY(waitForOpenedRoutes(host));
        QTRY_COMPARE(seen(), QColor(Qt::red));
        QVERIFY(abovePaints.count > 0);
        QCOMPARE(belowPaints.count, 0);

        // A popup that lets the page show through draws the page with it.
        abovePaints.count = 0;
        auto* card = new QWidget;
        card->setMinimumSize(200, 120);
        auto popup = std::make_shared<Opened>();
        track(DesktopLayout::showModulePopup(above, card), popup);
        QVERIFY(waitForOpenedRoutes(host));
        QTRY_VERIFY(abovePaints.count > 0);
        QCOMPARE(belowPaints.count, 0);
        QVERIFY(Navigator::closeRoute(card));
        QTRY_VERIFY(popup->done);

        QVERIFY(Navigator::closeRoute(above));
        QTRY_VERIFY(second->done);
        QTRY_COMPARE(seen(), QColor(Qt::blue));
        QVERIFY(belowPaints.count > 0);
    }

    // What a frame opens works on what the frame lent it: it closes with the
    // frame, before the frame's own lists are freed.
    void whatAFrameOpenedGoesWithTheFrame()
    {
        QWidget* host = window(QSize(1280, 800));
        auto* frame = new QWidget(host);
        frame->setGeometry(host->rect());
        frame->show();
        auto* lists = new QObject(frame);
        auto closedBeforeTheLists = std::make_shared<int>(0);
        const auto lent = [lists, closedBeforeTheLists](const QString& name) {
            auto* screen = new QLabel(name);
            QObject::connect(screen, &QObject::destroyed, [held = QPointer<QObject>(lists), closedBeforeTheLists] {
                if (held)
                    ++*closedBeforeTheLists;
            });
            return screen;
        };
        QList<std::shared_ptr<Opened>> opened;
        for (int i = 0; i < 4; ++i)
            opened << std::make_shared<Opened>();
        track(DesktopLayout::showModulePopup(frame, lent(QStringLiteral("Sales"))), opened[0]);
        track(DesktopLayout::showSidePanel(frame, lent(QStringLiteral("Settings"))), opened[1]);
        track(ledgio::detail::openAdaptiveSheet(frame, [lent](QWidget*) { return lent(QStringLiteral("Product")); }), opened[2]);
        track(AppDialog::show(frame, lent(QStringLiteral("Delete?"))), opened[3]);
        // One opened from the window itself is not the frame's.
        auto other = std::make_shared<Opened>();
        track(DesktopLayout::showModulePopup(host, new QLabel(QStringLiteral("About"))), other);
        QCOMPARE(Navigator::rootOf(host)->depth(), 5);

        delete frame;
        QCOMPARE(*closedBeforeTheLists, 4);
        QCOMPARE(Navigator::rootOf(host)->depth(), 1);
        QCOMPARE(host->findChildren<RouteFrame*>().size(), 1);
        for (const auto& one : opened) {
            QTRY_VERIFY(one->done);
            QVERIFY(!one->result.has_value());
        }
        QVERIFY(!other->done);
    }

    void unsavedInputIsAskedAboutBeforeAPopupOrSheetCloses()
    {
        QWidget* host = window(QSize(1280, 800));
        auto popupWithField = [&](std::shared_ptr<Opened> opened) {
            auto* screen = new QWidget;
            auto* field = new QLineEdit(screen);
            field->setObjectName(QStringLiteral("typed"));
            UnsavedInput::watchFields(screen, UnsavedInput::discardQuestion(QStringLiteral("en")));
            track(DesktopLayout::showModulePopup(host, screen), opened);
            field->setFocus();
            return field;
        };
        auto question = [host] { return host->findChild<QWidget*>(QStringLiteral("confirmDialog")); };
        auto answer = [&](const char* button) {
            QWidget* dialog = question();
            QVERIFY(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
            QTRY_VERIFY(!question());
        };

        // Typed input: Escape asks, and keeping the input keeps the popup.
        auto opened = std::make_shared<Opened>();
        QLineEdit* field = popupWithField(opened);
        QTest::keyClicks(field, QStringLiteral("12"));
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(question());
        QCOMPARE(question()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Exit?"));
        QCOMPARE(question()->findChild<QLabel*>(QStringLiteral("dialogText"))->text(),
                 QStringLiteral("What you typed and did not save will be lost."));
        // The question stays within the popup.
        QVERIFY(cardOf(Navigator::rootOf(host)->top())->isAncestorOf(question()));
        answer("cancelButton");
        QVERIFY(!opened->done);
        QCOMPARE(field->text(), QStringLiteral("12"));
        // The close button asks the same, once however often it is pressed;
        // discarding closes the popup.
        auto* close = Navigator::rootOf(host)->top()->findChild<DesktopWindowCloseButton*>();
        QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(8, 8));
        QTRY_VERIFY(question());
        QCOMPARE(host->findChildren<QWidget*>(QStringLiteral("confirmDialog")).size(), 1);
        answer("confirmButton");
        QTRY_VERIFY(opened->done);
        QVERIFY(!opened->result.has_value());

        // Typed back to what it was: nothing to lose, Escape closes at once.
        auto clean = std::make_shared<Opened>();
        field = popupWithField(clean);
        QTest::keyClicks(field, QStringLiteral("1"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(clean->done);
        QVERIFY(!question());

        // A page inside the popup leaves Escape to the popup.
        auto withPage = std::make_shared<Opened>();
        auto* screen = new QLabel(QStringLiteral("Purchases"));
        track(DesktopLayout::showModulePopup(host, screen), withPage);
        auto* page = new QLineEdit;
        auto pushed = std::make_shared<Opened>();
        track(Navigator::of(screen)->push(page), pushed);
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(withPage->done);

        // A sheet closes on Escape too.
        // Opens a sheet holding one field; what it closes with goes to `into`.
        const auto openSheet = [](QWidget* context, QPointer<QLineEdit>* made, std::shared_ptr<std::optional<QVariant>> into) -> QCoro::Task<> {
            *into = co_await showAdaptiveSheet(context, [made](QWidget* card) {
                auto* edit = new QLineEdit(card);
                *made = edit;
                return edit;
            });
            if (!into->has_value())
                *into = QVariant(QStringLiteral("dismissed"));
        };
        auto sheet = std::make_shared<std::optional<QVariant>>();
        QPointer<QLineEdit> inSheet;
        openSheet(host, &inSheet, sheet);
        QVERIFY(inSheet);
        inSheet->setFocus();
        QTest::keyClick(inSheet, Qt::Key_Escape);
        QTRY_COMPARE(sheet->value_or(QVariant()).toString(), QStringLiteral("dismissed"));

        // With the keyboard nowhere (what held it was built again), Escape
        // reaching the window is the top route's.
        auto again = std::make_shared<std::optional<QVariant>>();
        openSheet(host, &inSheet, again);
        QVERIFY(inSheet);
        delete inSheet.data();
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        QTest::keyClick(Navigator::of(host)->host(), Qt::Key_Escape);
        QTRY_COMPARE(again->value_or(QVariant()).toString(), QStringLiteral("dismissed"));
    }

    void theKeyboardStaysInTheTopmostRoute_data()
    {
        QTest::addColumn<QString>("how");
        for (const char* how : {"popup", "panel", "sheet", "page"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void theKeyboardStaysInTheTopmostRoute()
    {
        QFETCH(QString, how);
        QWidget* host = window(QSize(1000, 640));
        // What lies behind: a sidebar item that must never take the keyboard.
        auto* behind = new QPushButton(QStringLiteral("Invoices"), host);
        behind->setFocusPolicy(Qt::StrongFocus);
        behind->show();
        behind->setFocus();
        QWidget* screen = twoFields(QStringLiteral("screen"));
        auto opened = std::make_shared<Opened>();
        openAs(how, host, screen, opened);
        RouteFrame* route = Navigator::rootOf(host)->top();
        QVERIFY(route);
        QTRY_VERIFY(route->isAncestorOf(QApplication::focusWidget()));
        QSet<QWidget*> reached;
        for (int press = 0; press < 12; ++press) {
            QTest::keyClick(QApplication::focusWidget(), press < 6 ? Qt::Key_Tab : Qt::Key_Backtab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus && route->isAncestorOf(focus), qPrintable(focus ? focus->objectName() : QString()));
            reached.insert(focus);
        }
        // Both fields are reached, going round.
        QVERIFY(reached.contains(screen->findChild<QLineEdit*>(QStringLiteral("first"))));
        QVERIFY(reached.contains(screen->findChild<QLineEdit*>(QStringLiteral("second"))));

        // A control hidden under the keyboard (a form built again after a
        // save), or a widget behind asking for it: the keyboard stays on top.
        QApplication::focusWidget()->hide();
        QVERIFY(QApplication::focusWidget() && route->isAncestorOf(QApplication::focusWidget()));
        behind->setFocus();
        QVERIFY(QApplication::focusWidget() && route->isAncestorOf(QApplication::focusWidget()));
    }

    // Tab goes round a popup, a sheet and a dialog in reading order: the
    // close button at the top first, then the fields, then the buttons under
    // them, and from the last back to the first. The sheet's form is made
    // before it is opened, as the modules make theirs, or by the sheet.
    void tabFollowsReadingOrder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("order");
        const QStringList form{QStringLiteral("windowCloseButton"), QStringLiteral("first"), QStringLiteral("second"),
                               QStringLiteral("cancelButton"), QStringLiteral("saveButton")};
        QTest::newRow("popup") << "popup" << form;
        QTest::newRow("sheet made before") << "sheet" << form;
        QTest::newRow("sheet made by the sheet") << "built sheet" << form;
        QTest::newRow("dialog") << "dialog" << form.mid(1);
    }
    void tabFollowsReadingOrder()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, order);
        class TwoFieldForm : public FormSheet
        {
        public:
            explicit TwoFieldForm(QWidget* parent)
                : FormSheet(QStringLiteral("en"), QStringLiteral("Supplier"), parent)
            {
                for (const char* name : {"first", "second"}) {
                    auto* field = new QLineEdit(this);
                    field->setObjectName(QLatin1String(name));
                    form()->addRow(QLatin1String(name), FieldProblem::wrap(field));
                }
            }
            bool save() override { return false; }
        };
        QWidget* host = window(QSize(1000, 640));
        auto opened = std::make_shared<Opened>();
        if (how == QLatin1String("dialog")) {
            track(AppDialog::show(host, new TwoFieldForm(nullptr)), opened);
        } else if (how == QLatin1String("built sheet")) {
            track([](QWidget* context) -> QCoro::Task<Navigator::Result> {
                co_await showAdaptiveSheet<QVariant>(context, [](QWidget* sheet) { return new TwoFieldForm(sheet); });
                co_return std::nullopt;
            }(host), opened);
        } else {
            openAs(how, host, new TwoFieldForm(nullptr), opened);
        }
        QVERIFY(waitForOpenedRoutes(host));
        RouteFrame* route = Navigator::rootOf(host)->top();
        QTRY_VERIFY(route->isAncestorOf(QApplication::focusWidget()));
        auto* start = route->findChild<QWidget*>(order.first());
        start->setFocus(Qt::TabFocusReason);
        QStringList reached{QApplication::focusWidget()->objectName()};
        for (int press = 1; press <= order.size(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(reached, order + QStringList{order.first()});
        // Backwards the same way round.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order.last());
    }

    void escapeClosesTheTopmostRoute_data()
    {
        QTest::addColumn<QString>("how");
        for (const char* how : {"popup", "panel", "sheet", "page"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void escapeClosesTheTopmostRoute()
    {
        QFETCH(QString, how);
        QWidget* host = window(QSize(1000, 640));
        auto* under = twoFields(QStringLiteral("under"));
        auto below = std::make_shared<Opened>();
        track(DesktopLayout::showModulePopup(host, under), below);
        QWidget* screen = twoFields(QStringLiteral("screen"));
        auto opened = std::make_shared<Opened>();
        openAs(how, how == QLatin1String("panel") ? host : under, screen, opened);
        auto* field = screen->findChild<QLineEdit*>(QStringLiteral("second"));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(opened->done);
        QVERIFY(!opened->result.has_value());
        // Only the topmost one: the popup under it stays open.
        QVERIFY(neverWithin([&] { return below->done; }));
        QTest::keyClick(under->findChild<QLineEdit*>(QStringLiteral("first")), Qt::Key_Escape);
        QTRY_VERIFY(below->done);
    }

    void aFullPageHasAWayBack_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("ownHeader");
        for (const bool ownHeader : {false, true}) {
            for (const char* way : {"back button", "Escape", "Alt+Left"}) {
                QTest::addRow("%s%s", way, ownHeader ? ", screen with a header" : "")
                    << QString::fromLatin1(way) << ownHeader;
            }
        }
    }
    void aFullPageHasAWayBack()
    {
        QFETCH(QString, way);
        QFETCH(bool, ownHeader);
        QWidget* host = window(QSize(1000, 640), Qt::RightToLeft);
        QWidget* screen = twoFields(QStringLiteral("screen"));
        PageTitleBar* header = nullptr;
        if (ownHeader) {
            header = new PageTitleBar(QStringLiteral("Invoice"), {}, QString(), screen);
            header->addTrailing(new QPushButton(QStringLiteral("Save")));
            screen->layout()->setContentsMargins(0, 0, 0, 0);
            static_cast<QVBoxLayout*>(screen->layout())->insertWidget(0, header);
        }
        auto opened = std::make_shared<Opened>();
        openAs(QStringLiteral("page"), host, screen, opened);
        RouteFrame* route = Navigator::rootOf(host)->top();
        QVERIFY(route);
        QTRY_COMPARE(cardOf(route)->geometry(), QRect(0, 0, 1000, 640));
        // One way back shows.
        const auto shownBackButtons = [&] {
            QList<QToolButton*> shown;
            for (QToolButton* button : cardOf(route)->findChildren<QToolButton*>(QStringLiteral("backButton"))) {
                if (button->isVisible())
                    shown << button;
            }
            return shown;
        };
        QTRY_COMPARE(shownBackButtons().size(), 1);
        QToolButton* back = shownBackButtons().first();
        QCOMPARE(back->accessibleName(), QStringLiteral("Back"));
        if (header) {
            // One header: the way back sits at the start of the screen's own
            // title row, which lies at the top of the page, and Tab reaches it
            // before the screen's own first control.
            QCOMPARE(header->backButton(), back);
            QVERIFY(!cardOf(route)->findChild<QWidget*>(QStringLiteral("pageBackBar"))->isVisible());
            QTRY_COMPARE(header->mapTo(cardOf(route), QPoint(0, 0)).y(), 0);
            auto* title = header->findChild<QWidget*>(QStringLiteral("pageTitle"));
            QVERIFY(back->geometry().right() > title->geometry().right());  // right to left: the start is on the right
            QVERIFY(qAbs(back->geometry().center().y() - title->geometry().center().y()) <= 2);
            QWidget* after = back;
            do
                after = after->nextInFocusChain();
            while (!(after->focusPolicy() & Qt::TabFocus));
            QCOMPARE(after, screen->findChild<QLineEdit*>(QStringLiteral("first")));
        }
        auto* field = screen->findChild<QLineEdit*>(QStringLiteral("first"));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        // A sheet open over the page takes Alt+Left and Escape first.
        auto* sheetContent = twoFields(QStringLiteral("sheet"));
        auto sheet = std::make_shared<Opened>();
        openAs(QStringLiteral("sheet"), screen, sheetContent, sheet);
        RouteFrame* sheetRoute = Navigator::of(screen)->top();
        QVERIFY(sheetRoute && sheetRoute->isAncestorOf(sheetContent));
        QTRY_VERIFY(sheetRoute->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(neverWithin([&] { return opened->done; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(sheet->done);
        QVERIFY(!opened->done);

        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        if (way == QLatin1String("back button"))
            QTest::mouseClick(back, Qt::LeftButton);
        else if (way == QLatin1String("Escape"))
            QTest::keyClick(field, Qt::Key_Escape);
        else
            QTest::keyClick(field, Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(opened->done);
        QCOMPARE(Navigator::rootOf(host)->depth(), 0);
    }

    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
        QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    void returnPressesTheFocusedButton()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        KeyboardHabits::install();
        QWidget* host = window(QSize(600, 400));
        auto* column = new QVBoxLayout(host);
        auto* push = new QPushButton(QStringLiteral("Save"), host);
        auto* tool = new QToolButton(host);
        tool->setFocusPolicy(Qt::StrongFocus);
        auto* off = new QPushButton(QStringLiteral("Delete"), host);
        off->setEnabled(false);
        for (QWidget* widget : {static_cast<QWidget*>(push), static_cast<QWidget*>(tool), static_cast<QWidget*>(off)})
            column->addWidget(widget);
        host->show();
        // A shortcut of the window on the same key does not take it from the button.
        int windowKey = 0;
        auto* shortcut = new QShortcut(QKeySequence(key), host);
        connect(shortcut, &QShortcut::activated, host, [&windowKey] { ++windowKey; });
        QSignalSpy pushed(push, &QAbstractButton::clicked);
        QSignalSpy tooled(tool, &QAbstractButton::clicked);
        push->setFocus();
        QTRY_VERIFY(push->hasFocus());
        QTest::keyClick(push, key, modifiers);
        QCOMPARE(pushed.size(), 1);
        tool->setFocus();
        QTRY_VERIFY(tool->hasFocus());
        QTest::keyClick(tool, key, modifiers);
        QCOMPARE(tooled.size(), 1);
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(windowKey, 0);
        // Elsewhere the key goes on as before.
        auto* field = new QLineEdit(host);
        column->addWidget(field);
        field->show();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, key, modifiers);
        QCOMPARE(windowKey, 1);
    }

    // A list's answered actions follow its receivers as they are destroyed,
    // in any number: each goes without the list waiting on the lock its
    // going holds, and once none answers, the list offers nothing.
    void aListForgetsTheActionsNobodyAnswersAnyMore()
    {
        QStandardItemModel* model = nullptr;
        RecordTableView* records = listInActiveWindow(model);
        QVERIFY(QTest::qWaitForWindowActive(records->window()));
        QTRY_VERIFY(records->isVisible());
        std::vector<QObject*> receivers;
        for (int i = 0; i < 400; ++i) {
            receivers.push_back(new QObject);
            connect(records, &RecordTableView::editRequested, receivers.back(), [](int) {});
        }
        const QPoint row = records->visualRect(model->index(1, 0)).center();
        QMenu* menu = contextMenuAt(records, row);
        QVERIFY(menu);
        QCOMPARE(menuTexts(menu), QStringList{QStringLiteral("Edit")});
        menu->close();
        for (QObject* receiver : receivers)
            delete receiver;
        QTRY_VERIFY(!contextMenuAt(records, row));
    }

    void tabLeavesATable()
    {
        KeyboardHabits::install();
        QWidget* host = window(QSize(800, 500));
        auto* column = new QVBoxLayout(host);
        auto* before = new QLineEdit(host);
        auto* model = new QStandardItemModel(3, 3, host);
        auto* records = new RecordTableView(model, 2, 40, false, QStringLiteral("en"), host);
        auto* plain = new QTableView(host);
        plain->setModel(model);
        auto* after = new QLineEdit(host);
        for (QWidget* widget : {static_cast<QWidget*>(before), static_cast<QWidget*>(records),
                                static_cast<QWidget*>(plain), static_cast<QWidget*>(after)})
            column->addWidget(widget);
        host->show();
        QSignalSpy edits(records, &RecordTableView::editRequested);
        records->setFocus();
        records->setCurrentIndex(model->index(0, 0));
        QTRY_VERIFY(records->hasFocus());
        // The arrows walk the rows; Return edits the current one.
        QTest::keyClick(records, Qt::Key_Down);
        QCOMPARE(records->currentIndex().row(), 1);
        QTest::keyClick(records, Qt::Key_Return);
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits.first().first().toInt(), 1);
        // Tab goes from table to table and out, never through the cells.
        QTest::keyClick(records, Qt::Key_Tab);
        QVERIFY(plain->hasFocus());
        QTest::keyClick(plain, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        QTest::keyClick(after, Qt::Key_Backtab);
        QTest::keyClick(plain, Qt::Key_Backtab);
        QTest::keyClick(records, Qt::Key_Backtab);
        QVERIFY(before->hasFocus());
    }

    // The wheel over a choice box or a figure box that does not have the
    // keyboard scrolls the page under it and leaves the box's value alone,
    // and gives the box no keyboard; once the box has the keyboard, the
    // wheel turns it.
    void theWheelTurnsABoxOnlyWithTheKeyboard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("focused");
        for (const char* kind : {"choice", "figure"}) {
            QTest::addRow("%s box passed over", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s box with the keyboard", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void theWheelTurnsABoxOnlyWithTheKeyboard()
    {
        QFETCH(QString, kind);
        QFETCH(bool, focused);
        KeyboardHabits::install();
        QWidget* host = window(QSize(500, 300));
        QApplication::setActiveWindow(host);
        QVERIFY(QTest::qWaitForWindowActive(host));
        auto* column = new QVBoxLayout(host);
        auto* scroll = new QScrollArea(host);
        scroll->setWidgetResizable(true);
        column->addWidget(scroll);
        auto* page = new QWidget;
        auto* rows = new QVBoxLayout(page);
        auto* field = new QLineEdit(page);
        rows->addWidget(field);
        rows->addSpacing(500);
        QWidget* box = nullptr;
        std::function<int()> value;
        if (kind == QLatin1String("choice")) {
            auto* choice = new QComboBox(page);
            choice->addItems({QStringLiteral("None"), QStringLiteral("Deal A"), QStringLiteral("Deal B")});
            choice->setCurrentIndex(1);
            value = [choice] { return choice->currentIndex(); };
            box = choice;
        } else {
            auto* figure = new QSpinBox(page);
            figure->setValue(5);
            value = [figure] { return figure->value(); };
            box = figure;
        }
        rows->addWidget(box);
        rows->addSpacing(500);
        scroll->setWidget(page);
        host->show();
        QTRY_VERIFY(box->isVisible());
        QVERIFY((box->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
        scroll->ensureWidgetVisible(box);
        QScrollBar* bar = scroll->verticalScrollBar();
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0 && scrolled < bar->maximum());
        QWidget* keyboard = focused ? box : static_cast<QWidget*>(field);
        keyboard->setFocus();
        QTRY_VERIFY(keyboard->hasFocus());
        const int before = value();
        const QPointF at = QRectF(box->rect()).center();
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        if (focused) {
            QVERIFY(value() != before);
            QCOMPARE(bar->value(), scrolled);
        } else {
            QCOMPARE(value(), before);
            QVERIFY(bar->value() > scrolled);
            QVERIFY(field->hasFocus());
        }
    }

    // A list's context menu belongs to its rows: none below the last row;
    // over a row, by a right click or by the menu key on the current row,
    // the actions that something answers, and nothing a list does not do.
    void aListOffersItsRowMenuOnlyOverARow()
    {
        KeyboardHabits::install();
        QStandardItemModel* model = nullptr;
        RecordTableView* records = listInActiveWindow(model);
        QWidget* host = records->window();
        auto* column = qobject_cast<QVBoxLayout*>(host->layout());
        QVERIFY(QTest::qWaitForWindowActive(host));
        QTRY_VERIFY(records->isVisible());
        QList<int> edited;
        connect(records, &RecordTableView::editRequested, host, [&edited](int row) { edited << row; });
        const auto rightClick = [records](const QPoint& at) { return contextMenuAt(records, at); };
        const auto entries = [](QMenu* menu) { return menuTexts(menu); };
        // Below the rows: no menu.
        QTRY_VERIFY(records->visualRect(model->index(2, 0)).bottom() < records->viewport()->height() - 40);
        QVERIFY(!rightClick(QPoint(40, records->viewport()->height() - 10)));
        // On the second row: Edit alone, as nothing answers Delete here.
        QMenu* menu = rightClick(records->visualRect(model->index(1, 0)).center());
        QVERIFY(menu);
        QCOMPARE(entries(menu), QStringList{QStringLiteral("Edit")});
        QCOMPARE(records->currentIndex().row(), 1);
        menu->actions().first()->trigger();
        menu->close();
        QCOMPARE(edited, QList<int>{1});
        // Shift+F10 on the current row.
        QApplication::setActiveWindow(host);
        QVERIFY(QTest::qWaitForWindowActive(host));
        records->setFocus();
        records->setCurrentIndex(model->index(2, 0));
        QTRY_VERIFY(records->hasFocus());
        QTest::keyClick(records, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QCOMPARE(entries(menu), QStringList{QStringLiteral("Edit")});
        menu->actions().first()->trigger();
        menu->close();
        QCOMPARE(edited, (QList<int>{1, 2}));

        // A list that only opens its rows offers no menu at all.
        auto* opening = new RecordTableView(model, 1, 40, true, QStringLiteral("en"), host);
        column->addWidget(opening);
        opening->show();
        QTRY_VERIFY(opening->isVisible());
        QContextMenuEvent click(QContextMenuEvent::Mouse, opening->visualRect(model->index(0, 0)).center(),
                                opening->viewport()->mapToGlobal(opening->visualRect(model->index(0, 0)).center()));
        QApplication::sendEvent(opening->viewport(), &click);
        QVERIFY(!QApplication::activePopupWidget());
    }

    // A settings row's arrow, drawn at its end side, points that way: left
    // on a right-to-left page. A row built before it joins its page, as the
    // settings panel builds them, turns with the page.
    void aSettingsRowPointsToTheEndSide()
    {
        QWidget window;
        window.resize(400, 60);
        auto* layout = new QVBoxLayout(&window);
        auto* tile = new SettingsTile(QStringLiteral("🌐"), QStringLiteral("Language"), QStringLiteral("EN"),
                                      LedgioTheme::colour(ColourRole::Primary));
        layout->addWidget(tile);
        // Where the arrow drawn at the end side points: its tip is the
        // leftmost ink halfway down when it points left.
        const auto arrowAtEnd = [tile](bool rtl) {
            // The arrow alone lies within the row's last 40 pixels.
            const QRect end(rtl ? 0 : tile->width() - 40, 0, 40, tile->height());
            const Ink ink = inkOf(tile, end);
            if (!ink.any())
                return QStringLiteral("none");
            const int middle = (ink.top + ink.bottom) / 2;
            return std::abs(ink.apexRow - middle) <= (ink.bottom - ink.top) / 4 ? QStringLiteral("left")
                                                                                : QStringLiteral("right");
        };
        window.setLayoutDirection(Qt::RightToLeft);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(tile->width() > 200);
        QTRY_COMPARE(arrowAtEnd(true), QStringLiteral("left"));
        window.setLayoutDirection(Qt::LeftToRight);
        QTRY_COMPARE(arrowAtEnd(false), QStringLiteral("right"));
    }

    // The removal asked about finds its record again by id after the list
    // changed under the question; a record without an id only as it was.
    void aRemovalFindsItsRecordAgain_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("left");
        QTest::newRow("by id, moved and changed")
            << R"([{"id":"a"},{"id":"b","note":"x"}])" << R"([{"id":"new"},{"id":"a"}])";
        QTest::newRow("no id, changed") << R"([{"note":"a"},{"note":"x"}])"
                                        << R"([{"id":"new"},{"note":"a"},{"note":"changed"}])";
    }
    void aRemovalFindsItsRecordAgain()
    {
        QFETCH(QString, list);
        QFETCH(QString, left);
        QWidget* host = window(QSize(800, 600));
        RecordList records = Json::parse(list.toStdString());
        int removed = 0;
        auto* dialog = ConfirmDeleteDialog::askToRemove(host, QStringLiteral("en"), records, 1, [&removed] { ++removed; });
        QVERIFY(dialog);
        // While the question is open the list changes: one record in front,
        // and the one asked about is edited.
        records.insert(records.begin(), Json::parse(R"({"id":"new"})"));
        records[2]["note"] = "changed";
        dialog->deleteButton()->click();
        QCOMPARE(QString::fromStdString(Json(records).dump()), left);
        QCOMPARE(removed, left.count(QStringLiteral("changed")) ? 0 : 1);
    }

    void toolbarBody()
    {
        auto* body = new QLabel(QStringLiteral("work"));
        QCOMPARE(desktopToolbarBody(body, {}), static_cast<QWidget*>(body));
        delete body;

        int pressed = 0;
        auto* other = new QLabel(QStringLiteral("work"));
        std::unique_ptr<QWidget> row(desktopToolbarBody(
            other, {DesktopToolAction{QIcon(), [&pressed] { ++pressed; }, QStringLiteral("Add"), std::nullopt}}));
        QVERIFY(row.get() != other);
        auto* toolbar = row->findChild<DesktopVerticalToolbar*>();
        QVERIFY(toolbar);
        QCOMPARE(toolbar->width(), 54);
        auto* button = toolbar->findChild<QAbstractButton*>();
        QCOMPARE(button->toolTip(), QStringLiteral("Add"));
        button->click();
        QCOMPARE(pressed, 1);
    }

    void bellBadge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << QStringLiteral("1");
        QTest::newRow("99") << 99 << QStringLiteral("99");
        QTest::newRow("100") << 100 << QStringLiteral("99+");
        QTest::newRow("250") << 250 << QStringLiteral("99+");
    }
    void bellBadge()
    {
        QFETCH(int, count);
        QFETCH(QString, badge);
        int bellPresses = 0;
        DesktopTopbar bar(QIcon(), QStringLiteral("Shop"), QStringLiteral("Dashboard"), QDate(2025, 3, 7),
                          [&bellPresses] { ++bellPresses; }, {});
        bar.show();
        LedgioNotificationService::unreadCount().setValue(count);
        auto* label = bar.findChild<QLabel*>(QStringLiteral("bellBadge"));
        QCOMPARE(label->isVisible(), !badge.isEmpty());
        if (!badge.isEmpty())
            QCOMPARE(label->text(), badge);
        QCOMPARE(bar.findChild<QLabel*>(QStringLiteral("topbarDate"))->text().right(10), QStringLiteral("07/03/2025"));
        bar.findChild<QAbstractButton*>(QStringLiteral("topbarBell"))->click();
        QCOMPARE(bellPresses, 1);
        LedgioNotificationService::unreadCount().setValue(0);
    }

    void logosThatAreGoneAreNotShown()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logo.png"));
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path));
        DesktopTopbar withLogo(QIcon(), QStringLiteral("Shop"), QString(), QDate::currentDate(), {}, {}, path);
        QVERIFY(withLogo.showsLogo());
        DashboardHeaderBanner logoOnly(QStringLiteral("   "), path, QColor(0x00897B));
        QVERIFY(logoOnly.showsLogo());
        QVERIFY(!logoOnly.showsName());

        QFile::remove(path);
        DesktopTopbar deleted(QIcon(), QStringLiteral("Shop"), QString(), QDate::currentDate(), {}, {}, path);
        QVERIFY(!deleted.showsLogo());
        // Neither a logo nor an icon: no empty square stands before the title.
        QVERIFY(!deleted.findChild<QLabel*>(QStringLiteral("topbarMark"))->isVisibleTo(&deleted));
        DashboardHeaderBanner nothing(QStringLiteral("   "), path, QColor(0x00897B));
        QVERIFY(nothing.isEmpty());
        QCOMPARE(nothing.sizeHint().height() <= 0 || nothing.maximumHeight() == 0, true);
    }

    void kpiCardsReactOnlyAsLinksOfARowThatListens()
    {
        QStringList tapped;
        const QList<DesktopKpi> kpis{{QStringLiteral("Sales"), QStringLiteral("120 USD"), QIcon(), ColourRole::Blue, QString()},
                                     {QStringLiteral("Low stock"), QStringLiteral("3"), QIcon(), ColourRole::DangerText,
                                      QStringLiteral("inventory")}};
        DesktopKpiRow listening(kpis, [&tapped](const QString& key) { tapped << key; });
        DesktopKpiRow deaf(kpis);
        for (DesktopKpiRow* row : {&listening, &deaf}) {
            row->resize(800, 120);
            row->show();
            const auto cards = row->findChildren<QFrame*>(QStringLiteral("kpiCard"));
            QCOMPARE(cards.size(), 2);
            QCOMPARE(cards[0]->width(), cards[1]->width());
            QVERIFY(!cards[0]->findChild<QLabel*>(QStringLiteral("kpiChevron")));
            QVERIFY(cards[1]->findChild<QLabel*>(QStringLiteral("kpiChevron")));
            for (QFrame* card : cards)
                QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
        }
        QCOMPARE(tapped, QStringList{QStringLiteral("inventory")});
    }

    // On a right-to-left page the figures start at the right, whatever
    // their own direction; the chevron of a card that is a link is drawn
    // pointing left, its tip (leftmost ink) halfway down.
    void kpiCardsFollowTheDirection_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void kpiCardsFollowTheDirection()
    {
        QFETCH(bool, rtl);
        const QList<DesktopKpi> kpis{
            {QStringLiteral("Sales"), isolatedLtr(QStringLiteral("120 USD")), QIcon(), ColourRole::Blue, QString()},
            {QStringLiteral("Stock"), QStringLiteral("3"), QIcon(), ColourRole::DangerText, QStringLiteral("inventory")}};
        QWidget window;
        window.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(900, 140);
        auto* layout = new QVBoxLayout(&window);
        // Built first, then placed in the window, as the dashboards do.
        auto* row = new DesktopKpiRow(kpis, [](const QString&) {});
        layout->addWidget(row);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (QLabel* value : row->findChildren<QLabel*>(QStringLiteral("kpiValue"))) {
            const Ink ink = inkOf(value);
            QVERIFY(ink.any());
            if (rtl)
                QVERIFY2(ink.right > value->width() * 0.8 && ink.left > value->width() * 0.4, qPrintable(value->text()));
            else
                QVERIFY2(ink.left < value->width() * 0.2 && ink.right < value->width() * 0.6, qPrintable(value->text()));
        }
        auto* chevron = row->findChild<ChevronLabel*>(QStringLiteral("kpiChevron"));
        const Ink ink = inkOf(chevron);
        QVERIFY(ink.any());
        const int middle = (ink.top + ink.bottom) / 2;
        const bool tipAtLeft = std::abs(ink.apexRow - middle) <= (ink.bottom - ink.top) / 4;
        QCOMPARE(tipAtLeft, rtl);
    }

    // Key figures stand side by side while each card shows its title and
    // its figure whole; in a narrower row (a dashboard beside the sidebar of
    // the smallest window) the cards wrap into two rows rather than cut a
    // title or a figure.
    void kpiCardsWrapRatherThanCut_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("rtl");
        for (const bool rtl : {false, true}) {
            QTest::addRow("1280 wide, %s", rtl ? "rtl" : "ltr") << 1040 << 4 << rtl;
            QTest::addRow("1000 wide, %s", rtl ? "rtl" : "ltr") << 740 << 2 << rtl;
        }
    }
    void kpiCardsWrapRatherThanCut()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, rtl);
        const auto kpi = [](const char* label, const char* value) {
            return DesktopKpi{QLatin1String(label), isolatedLtr(QLatin1String(value)), QIcon(), ColourRole::Blue, QString()};
        };
        const QList<DesktopKpi> kpis{kpi("Revenue this month", "1,250,000 USD"), kpi("Expenses this month", "86,400 USD"),
                                     kpi("Net profit", "1,163,600 USD"), kpi("Alerts", "3")};
        QWidget window;
        window.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(width, 400);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* row = new DesktopKpiRow(kpis);
        layout->addWidget(row);
        layout->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(row->columns(), columns);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QWidget* card : row->findChildren<QWidget*>(QStringLiteral("kpiCard"))) {
            QVERIFY(window.rect().contains(QRect(card->mapTo(&window, QPoint()), card->size())));
            auto* title = card->findChild<ElidedLabel*>(QStringLiteral("kpiLabel"));
            QCOMPARE(title->shownText(), title->text());
            auto* value = card->findChild<QLabel*>(QStringLiteral("kpiValue"));
            QVERIFY2(value->fontMetrics().horizontalAdvance(value->text()) <= value->width(), qPrintable(value->text()));
        }
    }

    // A text too long for its label keeps its first words and loses its
    // last, in the text's own direction and whatever the layout's; on a
    // right-to-left page an English title still ends in the ellipsis, at
    // the right.
    void longTextsAreCutAtTheirEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rtl");
        const QString english = QStringLiteral("Quarterly statement of the northern warehouse and its branches");
        const QString arabic = QStringLiteral("كشف الحساب الربعي للمستودع الشمالي وفروعه في المدينة");
        QTest::newRow("English, left to right") << english << false;
        QTest::newRow("English, right to left") << english << true;
        QTest::newRow("isolated English, right to left") << isolatedText(english) << true;
        QTest::newRow("Arabic, right to left") << arabic << true;
        QTest::newRow("Arabic, left to right") << arabic << false;
    }
    void longTextsAreCutAtTheirEnd()
    {
        QFETCH(QString, text);
        QFETCH(bool, rtl);
        // Without isolates, and the joiner that keeps an Arabic letter's shape before the ellipsis.
        const auto plain = [](QString shown) {
            return shown.remove(QRegularExpression(QStringLiteral("[\x{2066}-\x{2069}\x{200D}]")));
        };
        QWidget window;
        window.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        auto* label = new ElidedLabel(text, &window);
        label->setGeometry(0, 0, 160, 30);
        window.resize(400, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString shown = plain(label->shownText());
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(plain(text).startsWith(shown.chopped(1)), qPrintable(shown));
        QVERIFY(shown.size() > 5);
    }

    // The quick actions' and the key figures' chevrons are drawn as a
    // settings row's: as large, pointing to the end side of an Arabic page.
    void chevronsAreDrawnAsASettingsRowsOnEveryCard()
    {
        QWidget* host = window({900, 400}, Qt::RightToLeft);
        auto* column = new QVBoxLayout(host);
        auto* tile = new SettingsTile(QStringLiteral("⚙"), QStringLiteral("Language"), QString(), Qt::darkCyan);
        auto* action = new DesktopActionButton(QStringLiteral("New sale"), QIcon(), Qt::darkCyan, {});
        auto* kpis = new DesktopKpiRow({{QStringLiteral("New sale"), QStringLiteral("Start"), QIcon(), ColourRole::PrimaryDeep,
                                         QStringLiteral("sales")}},
                                       [](const QString&) {});
        column->addWidget(tile);
        column->addWidget(action);
        column->addWidget(kpis);
        QCoreApplication::processEvents();
        const Ink settingsRow = inkOf(tile->findChild<ChevronLabel*>());
        QVERIFY(settingsRow.any());
        for (ChevronLabel* chevron : {action->findChild<ChevronLabel*>(), kpis->findChild<ChevronLabel*>()}) {
            QVERIFY(chevron);
            QCOMPARE(chevron->size(), tile->findChild<ChevronLabel*>()->size());
            const Ink ink = inkOf(chevron);
            QVERIFY(ink.any());
            QVERIFY2(std::abs((ink.bottom - ink.top) - (settingsRow.bottom - settingsRow.top)) <= 2,
                     qPrintable(QStringLiteral("%1 against %2").arg(ink.bottom - ink.top).arg(settingsRow.bottom - settingsRow.top)));
            // The tip, halfway down, is the leftmost ink.
            QVERIFY(std::abs(ink.apexRow - (ink.top + ink.bottom) / 2) <= 1);
        }
    }

    // A settings row's second line ("Last sync: ...") reads as well with
    // the pointer over the row as without it, in the light and dark themes.
    void aSettingsRowsSecondLineKeepsItsContrastUnderThePointer_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void aSettingsRowsSecondLineKeepsItsContrastUnderThePointer()
    {
        QFETCH(bool, dark);
        const QFont font = QApplication::font();
        const QPalette palette = QApplication::palette();
        LedgioTheme::apply(dark, QStringLiteral("en"));
        const auto restore = qScopeGuard([font, palette] {
            qApp->setStyleSheet(QString());
            QApplication::setFont(font);
            QApplication::setPalette(palette);
        });
        QWidget* host = window({400, 120});
        auto* column = new QVBoxLayout(host);
        auto* tile = new SettingsTile(QStringLiteral("☁"), QStringLiteral("Sync Now"),
                                      QStringLiteral("Last sync: 2026-12-16 13:04"), Qt::darkCyan);
        column->addWidget(tile);
        column->addStretch(1);
        QCoreApplication::processEvents();
        auto* line = tile->findChild<QLabel*>(QStringLiteral("tileSubtitle"));
        const auto luminance = [](QRgb rgb) {
            const auto channel = [](int value) {
                const double c = value / 255.0;
                return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
        };
        // The strongest contrast between the line's ink and the row's ground.
        const auto contrast = [&] {
            const QImage image = tile->grab().toImage();
            const QRect at(line->mapTo(tile, QPoint()), line->size());
            const QRgb ground = image.pixel(at.left() > 2 ? 1 : image.width() - 2, at.center().y());
            double best = 1.0;
            for (int x = at.left(); x <= at.right(); ++x) {
                for (int y = at.top(); y <= at.bottom(); ++y) {
                    const double a = luminance(image.pixel(x, y)), b = luminance(ground);
                    best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
                }
            }
            return best;
        };
        const double atRest = contrast();
        tile->setAttribute(Qt::WA_UnderMouse, true);  // the pointer over it
        tile->update();
        const double underPointer = contrast();
        QVERIFY2(atRest >= 3.0, qPrintable(QString::number(atRest)));
        QVERIFY2(underPointer >= 3.0, qPrintable(QString::number(underPointer)));
    }

    void chevronsPointToTheEndSideOnceInTheirWindow()
    {
        // Rows are built before they join a right-to-left window.
        QWidget window;
        auto* button = new DesktopActionButton(QStringLiteral("New sale"), QIcon(), Qt::darkCyan, {});
        const auto points = [&button] {
            const QString text = button->findChild<ChevronLabel*>()->text();
            return text.contains(QChar(0x2039)) ? QStringLiteral("left") : QStringLiteral("right");
        };
        QCOMPARE(points(), QStringLiteral("right"));
        window.setLayoutDirection(Qt::RightToLeft);
        button->setParent(&window);
        QCOMPARE(points(), QStringLiteral("left"));
        window.setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(points(), QStringLiteral("right"));
    }

    // A label wrapped by the kit keeps a long Arabic text within its width
    // (no line runs past its left edge), and a click on it still reaches
    // what lies under it: a card that is a button stays pressable there.
    void aWrappedArabicLabelStaysWithinItsWidth()
    {
        const QFont before = QApplication::font();
        QApplication::setFont(LedgioTheme::font());
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        QWidget* host = window({1000, 640}, Qt::RightToLeft);
        auto* card = new QPushButton(host);
        card->setGeometry(40, 40, 330, 200);
        auto* column = new QVBoxLayout(card);
        QLabel* text = plainLabel(
            QStringLiteral("أكمل بيانات رأس المؤسسة (الاسم على الأقل) أولاً لإصدار فاتورة رسمية."), card);
        wrapWithin(text);
        column->addWidget(text);
        column->addStretch();
        card->show();
        QTRY_VERIFY(text->isVisible() && text->width() > 0);
        const QImage drawn = text->grab().toImage();
        const QColor ground = drawn.pixelColor(0, drawn.height() - 1);
        int inkAtTheEdge = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < 3; ++x) {
                const QColor seen = drawn.pixelColor(x, y);
                inkAtTheEdge += qAbs(seen.red() - ground.red()) + qAbs(seen.green() - ground.green())
                                    + qAbs(seen.blue() - ground.blue())
                                > 60;
            }
        }
        QCOMPARE(inkAtTheEdge, 0);
        QVERIFY(text->height() >= 2 * text->fontMetrics().lineSpacing());
        QCOMPARE(text->focusPolicy(), Qt::NoFocus);
        // The pointer over the text is over the card.
        QCOMPARE(card->childAt(text->geometry().center()), nullptr);
        QSignalSpy pressed(card, &QPushButton::clicked);
        QTest::mouseClick(card, Qt::LeftButton, {}, text->geometry().center());
        QCOMPARE(pressed.size(), 1);
    }

    // An "&" in a question's buttons shows as written, not as a shortcut
    // mark that hides itself and underlines the next letter.
    void aQuestionsButtonsShowTheirAmpersand()
    {
        QWidget* host = window({1000, 640});
        QVERIFY(host);
        auto answer = std::make_shared<std::optional<bool>>();
        answerOf(AppDialog::confirm(host, QStringLiteral("Switch account?"), QStringLiteral("The data will be erased."),
                                    QStringLiteral("Back & keep"), QStringLiteral("Continue & erase")),
                 answer);
        QPushButton* confirm = nullptr;
        QTRY_VERIFY((confirm = host->findChild<QPushButton*>(QStringLiteral("confirmButton"))) && confirm->isVisible());
        auto shown = [](QWidget* button) {
            return QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        };
        QCOMPARE(shown(confirm), QStringLiteral("Continue & erase"));
        QCOMPARE(shown(host->findChild<QPushButton*>(QStringLiteral("cancelButton"))), QStringLiteral("Back & keep"));
        QVERIFY(confirm->shortcut().isEmpty());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(**answer, true);
    }

    // A long Arabic question in the program's own font wraps within its
    // dialog: no line runs past the left edge of the text, where its last
    // word would be cut.
    void aLongArabicQuestionWrapsWithinItsDialog()
    {
        const QFont before = QApplication::font();
        QApplication::setFont(LedgioTheme::font());
        QWidget* host = window({1000, 640}, Qt::RightToLeft);
        QVERIFY(host);
        auto answer = std::make_shared<std::optional<bool>>();
        answerOf(AppDialog::confirm(host, QStringLiteral("إعداد رأس الفاتورة"),
                                    QStringLiteral("أكمل بيانات رأس المؤسسة (الاسم على الأقل) أولاً لإصدار فاتورة رسمية."),
                                    QStringLiteral("إلغاء"), QStringLiteral("فتح الإعدادات"), false),
                 answer);
        QLabel* text = nullptr;
        QTRY_VERIFY((text = host->findChild<QLabel*>(QStringLiteral("dialogText"))) && text->isVisible());
        QVERIFY(waitForOpenedRoutes(host));
        const QImage drawn = text->grab().toImage();
        // The last line is short and at the right: the bottom left corner
        // shows the ground.
        const QColor ground = drawn.pixelColor(0, drawn.height() - 1);
        int inkAtTheEdge = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < 3; ++x) {
                const QColor seen = drawn.pixelColor(x, y);
                inkAtTheEdge += qAbs(seen.red() - ground.red()) + qAbs(seen.green() - ground.green())
                                    + qAbs(seen.blue() - ground.blue()) + qAbs(seen.alpha() - ground.alpha())
                                > 60;
            }
        }
        QApplication::setFont(before);
        QCOMPARE(inkAtTheEdge, 0);
        QVERIFY(text->height() >= 2 * text->fontMetrics().lineSpacing());
        QTest::mouseClick(host->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(**answer, false);
    }
};

QTEST_MAIN(DesktopKitTest)
#include "test_desktop_kit.moc"
