// A selected row keeps its texts and badges readable.
#include "core/number_text.h"
#include "kit/record_row_delegate.h"
#include "kit/record_table_view.h"
#include "kit/row_painting.h"
#include "kit/row_roles.h"
#include "kit/theme.h"

#include <cmath>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

using namespace ledgio;

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor& colour)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The WCAG contrast ratio. The order of the colours does not matter, because the lighter one is
// put on top. Equal colours give 1, and white on black gives (1 + 0.05) / (0 + 0.05) = 21.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// Three of the four tests call RecordRowDelegate::paint() directly on an image, with a style
// option filled in by hand, and then judge the pixels. The fourth goes through a real
// RecordTableView, because the view itself also draws under the cells and a lone delegate cannot
// show that.
class RowSelectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A name with a tag beside it is drawn whole when it fits: the same
    // pixels as the name alone.
    void aNameBesideATagIsNotCutWhenItFits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("arabic") << QStringLiteral("عبد الرحمن") << QStringLiteral("غير مدفوع") << true;
        QTest::newRow("arabic, two words") << QStringLiteral("محمد علي") << QStringLiteral("غير مدفوع") << true;
        QTest::newRow("latin") << QStringLiteral("Sara Ahmed") << QStringLiteral("Unpaid") << false;
    }
    // Both columns hold the same name and are painted with the same option and rectangle, so the
    // tag in column 1 is the only difference between the two images.
    void aNameBesideATagIsNotCutWhenItFits()
    {
        QFETCH(QString, name);
        QFETCH(QString, tag);
        QFETCH(bool, rtl);
        QStandardItemModel model(1, 2);
        model.setItem(0, 0, new QStandardItem(name));
        auto* tagged = new QStandardItem(name);
        tagged->setData(tag, RowRoles::Tag);
        model.setItem(0, 1, tagged);
        RecordRowDelegate delegate(QStringLiteral("Edit"), QStringLiteral("Delete"));
        const LedgioTheme theme = LedgioTheme::light();
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 320, 56);
        option.palette = theme.palette;
        option.font = LedgioTheme::font();
        // No view prepares this option, so the metrics must be set along with the font; the width
        // of the compared strip is measured from them.
        option.fontMetrics = QFontMetrics(option.font);
        option.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        option.state = QStyle::State_Enabled;
        // Paints one column on a fresh white image. The rectangle starts at 0,0 for either column,
        // so the results can be compared pixel by pixel.
        const auto draw = [&](int column) {
            QImage image(option.rect.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, column));
            return image;
        };
        const QImage alone = draw(0);
        const QImage beside = draw(1);
        // The compared strip starts at the cell's reading edge and is the name's width plus 8
        // pixels. For a name of 80 pixels it is 88 wide: x 0 to 87 left to right, and x 231 to 318
        // right to left, since rect.right() is 319.
        const int width = option.fontMetrics.horizontalAdvance(name) + 8;
        const QRect nameArea = rtl ? QRect(option.rect.right() - width, 0, width, 56) : QRect(0, 0, width, 56);
        // The images must match exactly. An ellipsis, a shifted name or a tag reaching into the
        // strip would each change pixels here.
        QCOMPARE(beside.copy(nameArea), alone.copy(nameArea));
    }

    // A second line too long for its cell is cut with an ellipsis inside
    // the cell's padding, never clipped at the cell's edge mid-word, whether
    // it holds isolated figures or not.
    void aLongSecondLineEndsInsideItsCell_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<bool>("rtl");
        // The amounts are isolated so that their left-to-right order holds inside Arabic text. The
        // last data row has the same English words without isolation, which lets a failure be tied
        // to the isolation or to the cutting itself.
        const QString latin = QStringLiteral("Sell price: ") + isolatedLtr(QStringLiteral("1,250 USD"))
                              + QStringLiteral("  ·  Buy price: ") + isolatedLtr(QStringLiteral("1,100 USD"));
        const QString arabic = QStringLiteral("سعر البيع: ") + isolatedLtr(QStringLiteral("1,250 USD"))
                               + QStringLiteral("  ·  سعر الشراء: ") + isolatedLtr(QStringLiteral("1,100 USD"));
        QTest::newRow("english") << latin << false;
        QTest::newRow("arabic") << arabic << true;
        QTest::newRow("english name in an arabic list") << latin << true;
        QTest::newRow("plain") << QStringLiteral("Sell price: 1,250 USD  ·  Buy price: 1,100 USD") << false;
    }
    // Paints the row at three widths, each too narrow for the second line, and measures where its
    // ink begins and ends.
    void aLongSecondLineEndsInsideItsCell()
    {
        QFETCH(QString, sub);
        QFETCH(bool, rtl);
        QStandardItemModel model(1, 1);
        auto* item = new QStandardItem(QStringLiteral("Sand"));
        item->setData(sub, RowRoles::SubText);
        model.setItem(0, 0, item);
        RecordRowDelegate delegate(QStringLiteral("Edit"), QStringLiteral("Delete"));
        const LedgioTheme theme = LedgioTheme::light();
        QStyleOptionViewItem option;
        option.palette = theme.palette;
        option.font = LedgioTheme::font();
        option.fontMetrics = QFontMetrics(option.font);
        option.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        option.state = QStyle::State_Enabled;
        // The widths derive from the text, so the test does not depend on the font in use. A text
        // 300 pixels wide gives 150, 225 and 288: cut by half, by a quarter, and by only 12
        // pixels, where the line almost fits.
        const int whole = option.fontMetrics.horizontalAdvance(sub);
        for (const int width : {whole / 2, whole * 3 / 4, whole - 12}) {
            // The 16 pixels leave room for padding on both sides of the text width under test.
            option.rect = QRect(0, 0, width + 16, 56);
            QImage image(option.rect.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
            // The painter must finish before the pixels are read. It is still in scope here, so it
            // is ended by hand.
            painter.end();
            // The second line's ink, in the lower half of the row.
            int first = image.width();
            int last = -1;
            // The row is 56 high. Starting at 30 leaves out the name above, whose ink would
            // otherwise be counted with the second line's.
            for (int y = 30; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // Only pixels clearly darker than the white ground count, so the faintest
                    // edges of smoothed letters do not move the measured ends.
                    if (qGray(image.pixel(x, y)) < 200) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
                }
            }
            QVERIFY2(last >= 0, qPrintable(QString::number(width)));
            // At least 6 clear pixels must remain on each side. In a cell 166 wide, ink may run
            // from x 6 to x 159, leaving 160 to 165 empty.
            QVERIFY2(first >= 6 && last <= image.width() - 7,
                     qPrintable(QStringLiteral("width %1: ink from %2 to %3 of %4")
                                    .arg(width)
                                    .arg(first)
                                    .arg(last)
                                    .arg(image.width())));
        }
    }

    // In a real list under the application's theme, the selected row shows
    // the light tint: the view draws no solid highlight under the cells.
    void aSelectedRowInAListIsTintedNotFilled()
    {
        // The theme is applied before the view is made and before any colour is read, so the view,
        // the red amounts and the palette compared below belong to the same theme.
        LedgioTheme::apply(false, QStringLiteral("en"));
        QStandardItemModel model(2, 2);
        for (int row = 0; row < 2; ++row) {
            auto* amount = new QStandardItem(QStringLiteral("150 USD"));
            amount->setData(LedgioTheme::colour(ColourRole::DangerText), Qt::ForegroundRole);
            model.setItem(row, 0, new QStandardItem(QStringLiteral("Rent")));
            model.setItem(row, 1, amount);
        }
        RecordTableView view(&model, -1, 48, false, QStringLiteral("en"));
        view.resize(480, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.selectRow(0);
        // The selection is confirmed before the grab, so that the picture shows the selected
        // state.
        QTRY_VERIFY(view.selectionModel()->isRowSelected(0, QModelIndex()));
        const QImage shot = view.viewport()->grab().toImage();
        const QRect cell = view.visualRect(model.index(0, 1));
        // A point 3 pixels in from the cell's top right corner, away from the text, so that it
        // gives the ground and not a letter.
        const QColor ground = shot.pixelColor(cell.right() - 3, cell.top() + 3);
        const QPalette palette = QApplication::palette();
        // A ratio of 1 means equal luminance. The ground must stand clearly apart from the solid
        // highlight and, in the next check, stay close to the plain base colour.
        QVERIFY2(contrast(ground, palette.color(QPalette::Highlight)) > 1.5, qPrintable(ground.name()));
        QVERIFY2(contrast(ground, palette.color(QPalette::Base)) < 1.3, qPrintable(ground.name()));
    }

    void aSelectedRowKeepsItsTextReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("withBadge");
        QTest::addColumn<QColor>("foreground");
        // An invalid QColor means that no foreground is set on the item, so the delegate's own
        // choice of text colour is tested.
        QTest::newRow("light, amount") << false << false << QColor();
        QTest::newRow("light, badge and red amount") << false << true << LedgioTheme::colour(ColourRole::DangerText);
        QTest::newRow("dark, amount") << true << false << QColor();
    }
    // Paints one selected cell, then checks its ground against a tint blended by hand, and its
    // text against that ground.
    void aSelectedRowKeepsItsTextReadable()
    {
        QFETCH(bool, dark);
        QFETCH(bool, withBadge);
        QFETCH(QColor, foreground);
        QStandardItemModel model(1, 1);
        auto* item = new QStandardItem(QStringLiteral("150 USD"));
        if (withBadge) {
            item->setData(QStringLiteral("M"), RowRoles::Badge);
            item->setData(LedgioTheme::colour(ColourRole::SuccessText), RowRoles::BadgeColor);
        }
        if (foreground.isValid())
            item->setData(foreground, Qt::ForegroundRole);
        model.setItem(0, 0, item);
        RecordRowDelegate delegate(QStringLiteral("Edit"), QStringLiteral("Delete"));

        const LedgioTheme theme = dark ? LedgioTheme::dark() : LedgioTheme::light();
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 320, 56);
        option.palette = theme.palette;
        option.font = LedgioTheme::font();
        option.fontMetrics = QFontMetrics(option.font);
        option.direction = Qt::LeftToRight;
        option.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Active;
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        // The expected colour below is the tint blended over Base, so the image must start out as
        // Base; on white, the dark theme's result would not match.
        image.fill(theme.palette.color(QPalette::Base));
        {
            // The block ends the painter before the image is read.
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
        }

        // The ground is the light selection tint over the row, not the solid highlight.
        const QColor ground = image.pixelColor(option.rect.right() - 2, 2);
        // Ordinary alpha blending for each channel: base * (1 - a) + tint * a. With a base of 1.0,
        // a tint of 0.2 and an alpha of 0.25, the result is 0.75 + 0.05 = 0.8.
        QColor expected = theme.palette.color(QPalette::Base);
        const QColor tint = RowPainting::selectionColor(theme.palette);
        const double a = tint.alphaF();
        expected.setRgbF(expected.redF() * (1 - a) + tint.redF() * a, expected.greenF() * (1 - a) + tint.greenF() * a,
                         expected.blueF() * (1 - a) + tint.blueF() * a);
        // A small tolerance instead of equality, because painting rounds each channel to 8 bits
        // while the blend above is computed in floating point.
        QVERIFY2(contrast(ground, expected) < 1.05, qPrintable(ground.name() + QLatin1Char(' ') + expected.name()));
        QVERIFY(contrast(ground, theme.palette.color(QPalette::Highlight)) > 1.5);

        // The text is painted in a colour that reads on that ground.
        double best = 1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, contrast(image.pixelColor(x, y), ground));
        // 4.5 is the WCAG AA minimum for text of normal size.
        QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
    }
};

// QTEST_MAIN creates the QApplication that the fonts, the view and the application palette here
// depend on.
QTEST_MAIN(RowSelectionTest)
#include "test_row_selection.moc"
