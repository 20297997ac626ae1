// Every character the screens write comes from the fonts the program brings
// along, so that no desktop shows an empty box in its place: each text of
// every text table, and the signs of the kit, which the fonts lack and the
// kit draws as lines (the way back pointing to the start of the line, right
// in Arabic).
#include "kit/glyph_icon.h"
#include "kit/page_title_bar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>
#include <QTest>
#include <QToolButton>

using namespace ledgio;

namespace {

// Marks that steer the reading way or join letters: nothing is drawn for them.
bool drawsNothing(char32_t code)
{
    return code == '\n' || code == '\t' || (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E)
           || (code >= 0x2066 && code <= 0x2069) || code == 0xFE0F;
}

QList<QRawFont> bundledFonts()
{
    QList<QRawFont> fonts;
    for (const char* file : {":/fonts/Cairo_400Regular.ttf", ":/fonts/Cairo_700Bold.ttf"}) {
        QFile data(QString::fromLatin1(file));
        if (!data.open(QIODevice::ReadOnly))
            qFatal("no bundled font %s", file);
        fonts << QRawFont(data.readAll(), 16);
        if (!fonts.last().isValid())
            qFatal("the bundled font %s does not load", file);
    }
    return fonts;
}

// The characters of `text` that one of `fonts` lacks, as "U+XXXX c".
QStringList lacking(const QString& text, const QList<QRawFont>& fonts)
{
    QStringList missing;
    for (const char32_t code : text.toUcs4()) {
        if (drawsNothing(code))
            continue;
        for (const QRawFont& font : fonts) {
            if (!font.supportsCharacter(code)) {
                missing << QStringLiteral("U+%1 %2").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper()
                                   .arg(QString::fromUcs4(&code, 1));
                break;
            }
        }
    }
    return missing;
}

// How many pixels of `image` in the columns [from, to) are drawn.
int inkIn(const QImage& image, int from, int to)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = from; x < to; ++x)
            ink += qAlpha(image.pixel(x, y)) > 100 ? 1 : 0;
    }
    return ink;
}

}  // namespace

class BundledGlyphsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyTextOfTheTextTablesIsInTheBundledFonts()
    {
        const QList<QRawFont> fonts = bundledFonts();
        const QStringList tables = QDir(QStringLiteral(":/l10n")).entryList({QStringLiteral("*.json")});
        QVERIFY(tables.contains(QStringLiteral("translations.json")));
        QStringList faults;
        for (const QString& table : tables) {
            QFile file(QStringLiteral(":/l10n/") + table);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QJsonObject languages = QJsonDocument::fromJson(file.readAll()).object();
            QVERIFY2(!languages.isEmpty(), qPrintable(table));
            for (auto language = languages.begin(); language != languages.end(); ++language) {
                const QJsonObject texts = language.value().toObject();
                for (auto text = texts.begin(); text != texts.end(); ++text) {
                    const QStringList missing = lacking(text.value().toString(), fonts);
                    if (!missing.isEmpty())
                        faults << QStringLiteral("%1 %2 %3: %4").arg(table, language.key(), text.key(),
                                                                     missing.join(QStringLiteral(", ")));
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The signs of the kit's own controls: the way back, the tick of a
    // chosen tile or card, the pencil of a row's edit button, the arrows of
    // rows and figures.
    void theKitsSignsAreDrawnWhereTheFontsLackThem_data()
    {
        QTest::addColumn<QString>("sign");
        for (const char* sign : {"←", "→", "↑", "↓", "✓", "✔", "✕", "✎", "⚠", "⟳", "＋", "－"})
            QTest::newRow(sign) << QString::fromUtf8(sign);
    }
    void theKitsSignsAreDrawnWhereTheFontsLackThem()
    {
        QFETCH(QString, sign);
        QVERIFY(!lacking(sign, bundledFonts()).isEmpty());
        QVERIFY(GlyphIcon::isDrawn(sign));
        // Drawn in lines of its colour, whatever fonts the desktop has.
        const QImage drawn = GlyphIcon::make(sign, Qt::black, 48).pixmap(48, 48).toImage();
        QVERIFY2(inkIn(drawn, 0, drawn.width()) > 40, "nothing drawn");
    }

    void theWayBackPointsToTheStartOfTheLine_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("arrow");
        QTest::newRow("Arabic") << Qt::RightToLeft << QStringLiteral("→");
        QTest::newRow("English") << Qt::LeftToRight << QStringLiteral("←");
    }
    void theWayBackPointsToTheStartOfTheLine()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, arrow);
        QWidget page;
        page.setLayoutDirection(direction);
        auto* bar = new PageTitleBar(QStringLiteral("Contract"), [] {}, QStringLiteral("Back"), &page);
        QCOMPARE(bar->backArrow(), arrow);
        const QImage drawn = bar->backButton()->icon().pixmap(48, 48).toImage();
        QVERIFY(!drawn.isNull());
        QVERIFY(bar->backButton()->text().isEmpty() || lacking(bar->backButton()->text(), bundledFonts()).isEmpty());
        // The head of the arrow, with its two strokes, weighs on the side it points to.
        const int left = inkIn(drawn, 0, drawn.width() / 3);
        const int right = inkIn(drawn, drawn.width() * 2 / 3, drawn.width());
        if (direction == Qt::RightToLeft)
            QVERIFY2(right > left, qPrintable(QStringLiteral("%1 left, %2 right").arg(left).arg(right)));
        else
            QVERIFY2(left > right, qPrintable(QStringLiteral("%1 left, %2 right").arg(left).arg(right)));
    }
};

QTEST_MAIN(BundledGlyphsTest)
#include "test_bundled_glyphs.moc"
