// The pieces of printed documents: letterhead, rows laid out from the start
// side of the language, and user text kept inert.
#include "kit/document_html.h"
#include "kit/theme.h"

#include <QTest>

using namespace ledgio;

// Checks the HTML that DocumentHtml builds by searching the returned strings, with no rendering.
// Each test makes its own DocumentHtml for one direction and shares no state, so the order of the
// tests does not matter. Tests that depend on direction run once per data row and compare
// positions in the markup with `!rightToLeft`.
class DocumentHtmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this slot with the test by its `_data` suffix, so the two must be renamed
    // together.
    void letterheadPutsTheLogoAtTheStartEdge_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void letterheadPutsTheLogoAtTheStartEdge()
    {
        QFETCH(bool, rightToLeft);
        const DocumentHtml doc(rightToLeft);
        const QString html = doc.letterhead({QStringLiteral("Shop"), QStringLiteral("Street 1"), QString(), QString(), true});
        const qsizetype logo = html.indexOf(QStringLiteral("<img src=\"shop-logo\""));
        // The search is case-sensitive, so "Shop" does not match inside `shop-logo`.
        const qsizetype name = html.indexOf(QStringLiteral("Shop"));
        // A missing text gives -1, which would count as coming first and could let the comparison
        // below pass.
        QVERIFY(logo >= 0 && name >= 0);
        // Table cells run left to right: the logo comes first on a left-to-right page only.
        QCOMPARE(logo < name, !rightToLeft);
        QVERIFY(html.contains(QStringLiteral("Street 1")));
    }

    void letterheadWithNothingIsEmpty()
    {
        QVERIFY(DocumentHtml(false).letterhead({}).isEmpty());
        // Four empty strings still give a letterhead when the last field is true, since that field
        // alone brings in the logo.
        QVERIFY(!DocumentHtml(false).letterhead({QString(), QString(), QString(), QString(), true}).isEmpty());
    }

    void userTextStaysText()
    {
        const DocumentHtml doc(false);
        const QString html = doc.letterhead({QStringLiteral("<b>A&B</b>"), QString(), QString(), QStringLiteral("+222 20"), false});
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt;")));
        // Looks for the tag together with the user's letter, so bold markup of the letterhead's
        // own would not fail the test.
        QVERIFY(!html.contains(QStringLiteral("<b>A")));
        QVERIFY(html.contains(QStringLiteral("WhatsApp")));
    }

    void rowsRunFromTheStartSide_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void rowsRunFromTheStartSide()
    {
        QFETCH(bool, rightToLeft);
        const DocumentHtml doc(rightToLeft);
        const auto firstBeforeSecond = [](const QString& html) {
            return html.indexOf(QStringLiteral("FIRST")) < html.indexOf(QStringLiteral("SECOND"));
        };
        QCOMPARE(firstBeforeSecond(doc.endsRow(QStringLiteral("FIRST"), QStringLiteral("SECOND"))), !rightToLeft);
        QCOMPARE(firstBeforeSecond(doc.endsTable(QStringLiteral("FIRST"), QStringLiteral("SECOND"))), !rightToLeft);

        // A column keeps its width when the row turns round.
        const QString row = doc.linesRow({QStringLiteral("FIRST"), QStringLiteral("SECOND")}, false, QString(),
                                         {QStringLiteral("30%"), QStringLiteral("70%")});
        QCOMPARE(firstBeforeSecond(row), !rightToLeft);
        // Width and text are matched in one cell: right to left, SECOND comes first but FIRST
        // still has 30%. The direction attribute follows `align` directly, so `dir()` must bring
        // its own leading space when it is not empty.
        QVERIFY(row.contains(QStringLiteral("<td width=\"30%\" align=\"center\"") + doc.dir() + QStringLiteral(">FIRST</td>")));
        QVERIFY(row.contains(QStringLiteral("<td width=\"70%\" align=\"center\"") + doc.dir() + QStringLiteral(">SECOND</td>")));
    }

    void paperColoursAreWrittenAsHtml()
    {
        QCOMPARE(LedgioTheme::paper(PaperColour::Gain), QStringLiteral("#2E7D32"));
        // Names of the paper's colours are written out; any other `@` is text.
        QCOMPARE(LedgioTheme::onPaper(QStringLiteral("color:@caption; border-color:@rule; mail:a@unknown %1")),
                 QStringLiteral("color:#757575; border-color:#E0E0E0; mail:a@unknown %1"));
        QVERIFY(DocumentHtml(false).open().contains(QStringLiteral("color:#212121")));
    }
};

// Runs on a QCoreApplication, so nothing tested here may need widgets or a screen.
QTEST_GUILESS_MAIN(DocumentHtmlTest)
#include "test_document_html.moc"
