// A selected row keeps its texts and badges readable.
#include "kit/record_row_delegate.h"
#include "kit/row_painting.h"
#include "kit/row_roles.h"
#include "kit/theme.h"

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

using namespace ledgio;

namespace {

double luminance(const QColor& colour)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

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
        option.fontMetrics = QFontMetrics(option.font);
        option.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        option.state = QStyle::State_Enabled;
        const auto draw = [&](int column) {
            QImage image(option.rect.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, column));
            return image;
        };
        const QImage alone = draw(0);
        const QImage beside = draw(1);
        const int width = option.fontMetrics.horizontalAdvance(name) + 8;
        const QRect nameArea = rtl ? QRect(option.rect.right() - width, 0, width, 56) : QRect(0, 0, width, 56);
        QCOMPARE(beside.copy(nameArea), alone.copy(nameArea));
    }

    void aSelectedRowKeepsItsTextReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("withBadge");
        QTest::addColumn<QColor>("foreground");
        QTest::newRow("light, amount") << false << false << QColor();
        QTest::newRow("light, badge and red amount") << false << true << QColor(LedgioTheme::kRedText);
        QTest::newRow("dark, amount") << true << false << QColor();
    }
    void aSelectedRowKeepsItsTextReadable()
    {
        QFETCH(bool, dark);
        QFETCH(bool, withBadge);
        QFETCH(QColor, foreground);
        QStandardItemModel model(1, 1);
        auto* item = new QStandardItem(QStringLiteral("150 USD"));
        if (withBadge) {
            item->setData(QStringLiteral("M"), RowRoles::Badge);
            item->setData(QColor(LedgioTheme::kGreenText), RowRoles::BadgeColor);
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
        image.fill(theme.palette.color(QPalette::Base));
        {
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
        }

        // The ground is the light selection tint over the row, not the solid highlight.
        const QColor ground = image.pixelColor(option.rect.right() - 2, 2);
        QColor expected = theme.palette.color(QPalette::Base);
        const QColor tint = RowPainting::selectionColor(theme.palette);
        const double a = tint.alphaF();
        expected.setRgbF(expected.redF() * (1 - a) + tint.redF() * a, expected.greenF() * (1 - a) + tint.greenF() * a,
                         expected.blueF() * (1 - a) + tint.blueF() * a);
        QVERIFY2(contrast(ground, expected) < 1.05, qPrintable(ground.name() + QLatin1Char(' ') + expected.name()));
        QVERIFY(contrast(ground, theme.palette.color(QPalette::Highlight)) > 1.5);

        // The text is painted in a colour that reads on that ground.
        double best = 1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, contrast(image.pixelColor(x, y), ground));
        QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
    }
};

QTEST_MAIN(RowSelectionTest)
#include "test_row_selection.moc"
