#include "kit/block_meter.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

using namespace ledgio;

// The block meter a benchmark reads: asked for through the environment, it
// writes a long turn of the interface thread and the moments the screens
// reach, one line each, and its script clicks as a user does.
class BlockMeterTest : public QObject
{
    Q_OBJECT

    struct Line
    {
        double at = 0;
        QString kind;
        QString rest;
    };

    QList<Line> lines() const
    {
        QFile file(m_log);
        QList<Line> read;
        if (!file.open(QIODevice::ReadOnly))
            return read;
        for (const QString& text : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            read << Line{text.section(QLatin1Char(' '), 0, 0).toDouble(), text.section(QLatin1Char(' '), 1, 1),
                         text.section(QLatin1Char(' '), 2)};
        return read;
    }

    // The first line of `kind` whose rest is `rest` (any for an empty one).
    std::optional<Line> find(const QString& kind, const QString& rest = {}) const
    {
        for (const Line& line : lines()) {
            if (line.kind == kind && (rest.isEmpty() || line.rest == rest))
                return line;
        }
        return std::nullopt;
    }

    QTemporaryDir m_dir;
    QString m_log;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!BlockMeter::on());
        BlockMeter::mark(QStringLiteral("before the meter"));  // nothing to write to yet
        m_log = m_dir.filePath(QStringLiteral("blocks.log"));
        qputenv("LEDGIO_BLOCK_LOG", QFile::encodeName(m_log));
        qputenv("LEDGIO_BLOCK_MS", "40");
        // A user's few steps: a button by its name, a field of one sheet,
        // keys typed into it, and the sheet's button by its accessible name
        // where a button outside it has the same one.
        qputenv("LEDGIO_BLOCK_SCRIPT", "until painted; click goButton; click sheet/nameField; type Ab 1; key Return; "
                                       "click sheet/Save");
        BlockMeter::startFromEnvironment();
        QVERIFY(BlockMeter::on());
    }

    void longTurnsMomentsAndTheScriptsClick()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("Go"), &window);
        button->setObjectName(QStringLiteral("goButton"));
        layout->addWidget(button);
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        auto* decoy = new QPushButton(QStringLiteral("Save"), &window);
        decoy->setAccessibleName(QStringLiteral("Save"));
        layout->addWidget(decoy);
        auto* sheet = new QWidget(&window);
        sheet->setObjectName(QStringLiteral("sheet"));
        auto* sheetLayout = new QVBoxLayout(sheet);
        auto* field = new QLineEdit(sheet);
        field->setObjectName(QStringLiteral("nameField"));
        sheetLayout->addWidget(field);
        auto* save = new QPushButton(QStringLiteral("Save"), sheet);
        save->setAccessibleName(QStringLiteral("Save"));
        sheetLayout->addWidget(save);
        layout->addWidget(sheet);
        int decoyClicks = 0;
        int returns = 0;
        QString savedText;
        connect(decoy, &QPushButton::clicked, this, [&decoyClicks] { ++decoyClicks; });
        connect(field, &QLineEdit::returnPressed, this, [&returns] { ++returns; });
        connect(save, &QPushButton::clicked, this, [&] {
            savedText = field->text();
            BlockMeter::markWhenWindowPainted(sheet, QStringLiteral("sheet gone"));
            sheet->hide();
        });
        BlockMeter::markWhenPainted(&window, QStringLiteral("painted"));
        // A turn that keeps the thread 120 ms, and one too short to tell.
        QTimer::singleShot(0, this, [] {
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 120) {
            }
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The script clicks once the window has painted, not before.
        QTRY_COMPARE(clicks, 1);

        QTRY_VERIFY(find(QStringLiteral("block")).has_value());
        bool long120 = false;
        for (const Line& line : lines()) {
            if (line.kind == QLatin1String("block")) {
                QVERIFY2(line.rest.toDouble() >= 40, qPrintable(line.rest));
                long120 = long120 || line.rest.toDouble() >= 120;
            }
        }
        QVERIFY(long120);
        const auto started = find(QStringLiteral("mark"), QStringLiteral("meter on"));
        const auto painted = find(QStringLiteral("mark"), QStringLiteral("painted"));
        const auto clicked = find(QStringLiteral("mark"), QStringLiteral("click goButton"));
        QVERIFY(started && painted && clicked);
        QVERIFY(!find(QStringLiteral("mark"), QStringLiteral("before the meter")));
        QVERIFY(started->at <= painted->at);
        QVERIFY(painted->at <= clicked->at);

        // The field took the keys one by one, then Return; the sheet's
        // Save was pressed, not the one outside it, and the window was seen
        // without the sheet after it.
        QTRY_COMPARE(savedText, QStringLiteral("Ab 1"));
        QCOMPARE(returns, 1);
        QCOMPARE(decoyClicks, 0);
        QTRY_VERIFY(find(QStringLiteral("mark"), QStringLiteral("sheet gone")).has_value());
        const auto pressed = find(QStringLiteral("mark"), QStringLiteral("key Return"));
        const auto saved = find(QStringLiteral("mark"), QStringLiteral("click sheet/Save"));
        const auto gone = find(QStringLiteral("mark"), QStringLiteral("sheet gone"));
        QVERIFY(pressed && saved);
        QVERIFY(clicked->at <= pressed->at && pressed->at <= saved->at && saved->at <= gone->at);

        // One line for the moment, though the window paints again.
        window.update();
        QVERIFY(test::neverWithin([this] {
            int paintedLines = 0;
            for (const Line& line : lines())
                paintedLines += line.rest == QLatin1String("painted") ? 1 : 0;
            return paintedLines > 1;
        }));
    }
};

QTEST_MAIN(BlockMeterTest)
#include "test_block_meter.moc"
