// Every character the screens write comes from the fonts the program brings
// along, so that no desktop shows an empty box in its place: each text of
// every text table in Cairo, every emoji and sign of the program's sources
// in Cairo or in the bundled emoji and sign fonts the application's font
// falls back to, and the signs of the kit, which Cairo lacks and the kit
// draws as lines (the way back pointing to the start of the line, right in
// Arabic).
#include "kit/bundled_fonts.h"
#include "kit/glyph_icon.h"
#include "kit/page_title_bar.h"
#include "kit/theme.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QSet>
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

QRawFont rawFont(const QString& file)
{
    QFile data(file);
    if (!data.open(QIODevice::ReadOnly))
        qFatal("no bundled font %s", qPrintable(file));
    QRawFont font(data.readAll(), 16);
    if (!font.isValid())
        qFatal("the bundled font %s does not load", qPrintable(file));
    return font;
}

// Cairo's two faces, in which every text is written.
QList<QRawFont> bundledFonts()
{
    const QStringList files = BundledFonts::files();
    return {rawFont(files.at(0)), rawFont(files.at(1))};
}

// The emoji and sign fonts after Cairo.
QList<QRawFont> fallbackFonts()
{
    QList<QRawFont> fonts;
    for (const QString& file : BundledFonts::files().mid(2))
        fonts << rawFont(file);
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

    // The fonts after Cairo are registered with the families the
    // application's font falls back to, in that order, and each brings its
    // own characters: a colour emoji, a sign of Symbols2, a sign of
    // Symbols, an arrow of Math.
    void theFallbackFontsAreTheApplicationsOwn()
    {
        LedgioTheme::loadFonts();
        const QStringList families = BundledFonts::fallbackFamilies();
        QCOMPARE(LedgioTheme::font().families(), QStringList{QStringLiteral("Cairo")} + families);
        const QList<QRawFont> fonts = fallbackFonts();
        QCOMPARE(fonts.size(), families.size());
        const QStringList files = BundledFonts::files().mid(2);
        const char32_t ownSign[] = {0x1F3EA, 0x25D4, 0x238B, 0x21C4};  // 🏪 ◔ ⎋ ⇄
        for (int i = 0; i < fonts.size(); ++i) {
            QCOMPARE(fonts[i].familyName(), families[i]);
            // The resource itself registers under that family, whatever
            // fonts the desktop has.
            const int id = QFontDatabase::addApplicationFont(files[i]);
            QVERIFY2(id >= 0, qPrintable(files[i]));
            QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{families[i]});
            QVERIFY2(fonts[i].supportsCharacter(ownSign[i]), qPrintable(families[i]));
            for (const QRawFont& cairo : bundledFonts())
                QVERIFY(!cairo.supportsCharacter(ownSign[i]));
        }
        // The licence comes along with the fonts.
        QFile licence(QStringLiteral(":/fonts/OFL-Noto.txt"));
        QVERIFY(licence.open(QIODevice::ReadOnly));
        QVERIFY(licence.readAll().contains("SIL OPEN FONT LICENSE Version 1.1"));
    }

    // Every character written in the program's sources (texts of screens,
    // icons, models, and the comments beside them) is in Cairo, in one of
    // the fonts after it, or is one of the signs the kit draws: no emoji or
    // sign rests on the fonts of the desktop.
    void everyCharacterOfTheSourcesIsInTheBundledFonts()
    {
        const QList<QRawFont> cairo = bundledFonts();
        const QList<QRawFont> fallback = fallbackFonts();
        const auto covered = [&](char32_t code) {
            bool inCairo = true;
            for (const QRawFont& font : cairo)
                inCairo = inCairo && font.supportsCharacter(code);
            if (inCairo)
                return true;
            for (const QRawFont& font : fallback)
                if (font.supportsCharacter(code))
                    return true;
            return GlyphIcon::isDrawn(QString::fromUcs4(&code, 1));
        };
        QMap<char32_t, QStringList> missing;
        int files = 0;
        int signs = 0;
        QSet<char32_t> seen;
        QDirIterator sources(QStringLiteral(LEDGIO_SOURCE_DIR "/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                             QDir::Files, QDirIterator::Subdirectories);
        while (sources.hasNext()) {
            QFile file(sources.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            for (const char32_t code : QString::fromUtf8(file.readAll()).toUcs4()) {
                if (code < 0x80 || drawsNothing(code))
                    continue;
                if (!seen.contains(code)) {
                    seen.insert(code);
                    signs += code >= 0x2190 ? 1 : 0;
                }
                const QString where = QDir(QStringLiteral(LEDGIO_SOURCE_DIR)).relativeFilePath(file.fileName());
                if (!covered(code) && !missing[code].contains(where))
                    missing[code] << where;
            }
        }
        // The walk found the sources and their signs.
        QVERIFY2(files > 300, qPrintable(QString::number(files)));
        QVERIFY2(signs > 100, qPrintable(QString::number(signs)));
        QStringList faults;
        for (auto it = missing.cbegin(); it != missing.cend(); ++it) {
            const char32_t code = it.key();
            faults << QStringLiteral("U+%1 %2 in %3")
                              .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')),
                                   QString::fromUcs4(&code, 1), it.value().join(QStringLiteral(", ")));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Each fallback family, alone (no merging with the desktop's fonts),
    // draws its signs: the colour emoji of a sidebar, the marks of a chip.
    void eachFallbackFamilyDrawsItsSigns_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("sign");
        const QStringList families = BundledFonts::fallbackFamilies();
        const std::pair<int, const char*> signs[] = {{0, "🏪"}, {0, "🧾"}, {0, "⏳"}, {0, "🔒"}, {1, "◔"},
                                                     {1, "▥"},  {2, "⎋"},  {2, "⌁"},  {3, "⇄"}};
        for (const auto& [font, sign] : signs)
            QTest::addRow("%s %s", qPrintable(families.at(font)), sign) << families.at(font) << QString::fromUtf8(sign);
    }
    void eachFallbackFamilyDrawsItsSigns()
    {
        QFETCH(QString, family);
        QFETCH(QString, sign);
        LedgioTheme::loadFonts();
        QFont font(family);
        font.setStyleStrategy(QFont::NoFontMerging);
        font.setPixelSize(32);
        QImage picture(48, 48, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(picture.rect(), Qt::AlignCenter, sign);
        }
        QVERIFY2(inkIn(picture, 0, picture.width()) > 40, "nothing drawn");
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
