/*
 * Shows a two-page sheet over one ScannerConnection, which holds the mode, port, rate, status and
 * last code. The widgets' handlers pass the user's choices to the connection, and its `changed`
 * signal leads to refresh(), which copies the whole state back into the widgets. A code leaves
 * through `captured` by two paths: submitHid() sends the typed text, while a code from the
 * connection is forwarded as it comes. Both pages must be built before the first refresh(), since
 * it writes to widgets of each.
 */
#include "kit/scanner_sheet.h"
#include "core/detached.h"
#include "kit/app_dialog.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/scanner_connection.h"
#include "kit/glyph_icon.h"
#include "kit/pulsing_dot.h"

#include "kit/choice_button.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// Starts from the system's fixed-width font, so codes and port names keep even columns without
// naming a font family that might not be installed.
QFont monospace(int pointSize, bool bold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// Writes a colour for a style sheet with its own opacity, which QColor::name() would leave out:
// red 10, green 20, blue 30 at 0.08 gives "rgba(10,20,30,0.08)". The alpha of `color` itself is
// ignored.
QString rgba(QColor color, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// Keeps only the characters from the blank to the tilde.
QString printableAscii(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        // Both ends are included, so a blank (0x20) stays while a tab (0x09) or an accented letter
        // is dropped: "12", tab, "3" becomes "123".
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7E)
            kept.append(c);
    }
    return kept;
}

}  // namespace

// Builds the widgets first, then connects the connection's signals, and then asks for ports and
// preferences, so that a change signalled by those calls already reaches refresh().
ScannerSheet::ScannerSheet(const QString& language, QWidget* parent)
    : QWidget(parent),
      m_language(language),
      m_connection(new ScannerConnection(this))
{
    setObjectName(QStringLiteral("scannerSheet"));
    setMinimumWidth(480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(14);

    AppDialog::addHandle(column, this);

    // Title and the mode switch.
    auto* titleRow = new QHBoxLayout;
    auto* titleIcon = new QLabel(this);
    titleIcon->setPixmap(GlyphIcon::make(QStringLiteral("▥"), LedgioTheme::colour(ColourRole::Primary)).pixmap(24, 24));
    auto* title = new QLabel(LedgioLocalizations::t(m_language, QStringLiteral("scan_barcode")), this);
    title->setObjectName(QStringLiteral("scannerTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    titleRow->addWidget(titleIcon);
    titleRow->addWidget(title);
    titleRow->addStretch();
    // A button group is exclusive unless told otherwise, so checking one mode unchecks the other.
    auto* modes = new QButtonGroup(this);
    // Captures by reference the locals of this constructor, so it must not be kept or called after
    // the constructor returns.
    const auto modeButton = [&](const QString& text, const QString& glyph, const char* name) {
        auto* button = new ChoiceButton(text, this, ChoiceButton::Kind::Tab);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(GlyphIcon::make(glyph, LedgioTheme::colour(ColourRole::Primary)));
        modes->addButton(button);
        titleRow->addWidget(button);
        return button;
    };
    m_hidMode = modeButton(QStringLiteral("HID / USB"), QStringLiteral("⌨"), "hidMode");
    m_serialMode = modeButton(QStringLiteral("COM"), QStringLiteral("🔌"), "serialMode");
    m_hidMode->setChecked(true);
    // Connected to `clicked`, which setChecked() does not emit: refresh() can set the checked
    // button without starting another mode change.
    connect(m_hidMode, &QAbstractButton::clicked, this, [this] { chooseMode(QStringLiteral("hid")); });
    connect(m_serialMode, &QAbstractButton::clicked, this, [this] { chooseMode(QStringLiteral("serial")); });
    column->addLayout(titleRow);

    m_bodies = new QStackedWidget(this);
    // The order matters: refresh() picks page 0 for the keyboard mode and page 1 for the serial
    // one.
    m_bodies->addWidget(buildHidBody());
    m_bodies->addWidget(buildSerialBody());
    column->addWidget(m_bodies);

    // Bottom row.
    auto* bottom = new QHBoxLayout;
    auto* cancel = new QPushButton(LedgioLocalizations::t(m_language, QStringLiteral("cancel")), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &ScannerSheet::cancelled);
    m_ok = new QPushButton(LedgioLocalizations::t(m_language, QStringLiteral("ok")), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    LedgioTheme::setSheet(m_ok, QStringLiteral("QPushButton { background: @primary; color: white; border-radius: 6px; "
                                       "padding: 6px 18px; font-weight: bold; }"));
    // OK submits the typed field and nothing else, which is why refresh() hides it in serial mode,
    // where a received code ends the capture without a button.
    connect(m_ok, &QPushButton::clicked, this, &ScannerSheet::submitHid);
    bottom->addStretch();
    bottom->addWidget(cancel);
    bottom->addWidget(m_ok);
    column->addLayout(bottom);

    connect(m_connection, &ScannerConnection::changed, this, &ScannerSheet::refresh);
    // Signal joined to signal: a code from the connection leaves the sheet unchanged, without the
    // trimming that submitHid() does.
    connect(m_connection, &ScannerConnection::codeReceived, this, &ScannerSheet::captured);

    m_connection->refreshPorts();
    detached(m_connection->loadPrefs());
    // Fills the widgets once directly, so the sheet is complete even if neither call above has
    // signalled a change yet.
    refresh();
    // Runs when the event loop next turns, after the constructor has returned and the caller has
    // had a chance to show the sheet. The mode is read at that time, not now.
    QTimer::singleShot(0, this, [this] {
        if (!m_connection->isSerial())
            focusField();
    });
}

// Builds page 0: an explanation and the field into which a scanner types as a keyboard would.
// Return in the field and the OK button both end in submitHid().
QWidget* ScannerSheet::buildHidBody()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* info = new QFrame(body);
    info->setObjectName(QStringLiteral("hidInfo"));
    // The selector names this one frame because QLabel is a QFrame too; a plain "QFrame" rule
    // would also give the labels inside the background and the corners.
    info->setStyleSheet(QStringLiteral("QFrame#hidInfo { background: %1; border-radius: 10px; }")
                            .arg(rgba(LedgioTheme::colour(ColourRole::Primary), 0.08)));
    auto* infoRow = new QHBoxLayout(info);
    auto* icon = new QLabel(info);
    icon->setPixmap(GlyphIcon::make(QStringLiteral("📡")).pixmap(28, 28));
    auto* texts = new QVBoxLayout;
    auto* infoTitle = new QLabel(LedgioLocalizations::t(m_language, QStringLiteral("scanner_hid_title")), info);
    QFont bold = infoTitle->font();
    bold.setBold(true);
    infoTitle->setFont(bold);
    auto* hint = new QLabel(LedgioLocalizations::t(m_language, QStringLiteral("scanner_hid_hint")), info);
    hint->setWordWrap(true);
    texts->addWidget(infoTitle);
    texts->addWidget(hint);
    infoRow->addWidget(icon, 0, Qt::AlignTop);
    infoRow->addLayout(texts, 1);
    column->addWidget(info);

    auto* label = new QLabel(LedgioLocalizations::t(m_language, QStringLiteral("barcode")), body);
    m_field = new QLineEdit(body);
    m_field->setObjectName(QStringLiteral("hidField"));
    m_field->setPlaceholderText(QStringLiteral("_ _ _ _ _ _ _ _ _ _ _ _"));
    QFont codeFont = monospace(18, true);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_field->setFont(codeFont);
    // A code reads from left to right even when the rest of the sheet is laid out from right to
    // left.
    m_field->setLayoutDirection(Qt::LeftToRight);
    m_field->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("barcode")));
    label->setBuddy(m_field);
    // Listens to `textEdited`, which setText() does not emit, so writing the filtered text back
    // does not call this handler again.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString kept = printableAscii(text);
        if (kept != text) {
            // setText() moves the cursor to the end, so its place is worked out first, less the
            // characters dropped. With "12é3" and the cursor after "é" at 3, one character goes
            // and the cursor lands at 2, still before the "3".
            const int cursor = m_field->cursorPosition() - static_cast<int>(text.size() - kept.size());
            m_field->setText(kept);
            m_field->setCursorPosition(qMax(0, cursor));
        }
    });
    connect(m_field, &QLineEdit::returnPressed, this, &ScannerSheet::submitHid);
    m_field->setMinimumHeight(48);
    column->addWidget(label);
    column->addWidget(m_field);
    column->addStretch();
    return body;
}

// Builds page 1: port, rate, the connect button and the status panel. Its handlers only pass
// choices on; the texts, the selection and what is enabled are left to refresh().
QWidget* ScannerSheet::buildSerialBody()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* portLabel = new QLabel(LedgioLocalizations::t(m_language, QStringLiteral("scanner_com_port")), body);
    m_ports = new QComboBox(body);
    m_ports->setObjectName(QStringLiteral("portList"));
    m_ports->setPlaceholderText(LedgioLocalizations::t(m_language, QStringLiteral("scanner_select_port")));
    m_ports->setFont(monospace(11, false));
    m_ports->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("scanner_com_port")));
    portLabel->setBuddy(m_ports);
    // `activated` comes from the user's choice and not from setCurrentIndex(), so refresh() can
    // select a port without calling selectPort(). The index is looked up in m_shownPorts, which
    // refresh() keeps in the same order as the list; the bounds check turns away -1 and a stale
    // index.
    connect(m_ports, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_shownPorts.size())
            m_connection->selectPort(m_shownPorts.at(index));
    });
    m_refresh = new QToolButton(body);
    m_refresh->setObjectName(QStringLiteral("refreshPorts"));
    m_refresh->setIcon(GlyphIcon::make(QStringLiteral("⟳"), LedgioTheme::colour(ColourRole::Primary)));
    m_refresh->setToolTip(LedgioLocalizations::t(m_language, QStringLiteral("refresh")));
    m_refresh->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("refresh")));
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_connection->refreshPorts(); });
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(m_ports, 1);
    portRow->addWidget(m_refresh);
    column->addWidget(portLabel);
    column->addLayout(portRow);

    auto* baudLabel = new QLabel(LedgioLocalizations::t(m_language, QStringLiteral("scanner_baud")), body);
    m_bauds = new QComboBox(body);
    m_bauds->setObjectName(QStringLiteral("baudList"));
    m_bauds->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("scanner_baud")));
    // The number is stored beside its label, so the handler below and findData() in refresh() work
    // with the rate itself and need not parse "9600 bps".
    for (int rate : ScannerConnection::baudRates())
        m_bauds->addItem(QString::number(rate) + QStringLiteral(" bps"), rate);
    baudLabel->setBuddy(m_bauds);
    connect(m_bauds, &QComboBox::activated, this,
            [this](int index) { m_connection->setBaud(m_bauds->itemData(index).toInt()); });
    m_connect = new QPushButton(body);
    m_connect->setObjectName(QStringLiteral("connectButton"));
    // A child of the button but in no layout, so refresh() has to place it by hand. The range 0 to
    // 0 turns a progress bar into a busy indicator with no percentage.
    m_spinner = new QProgressBar(m_connect);
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(14, 4);
    m_spinner->hide();
    // One button does both jobs: it closes the port when the status is Ready and tries to connect
    // in any other status. The status is read at the click, so it does not depend on the button's
    // text.
    connect(m_connect, &QPushButton::clicked, this, [this] {
        if (m_connection->status() == SerialStatus::Ready)
            m_connection->closeSerial();
        else
            detached(m_connection->connectSerial());
    });
    auto* baudRow = new QHBoxLayout;
    baudRow->addWidget(m_bauds, 1);
    baudRow->addWidget(m_connect);
    column->addWidget(baudLabel);
    column->addLayout(baudRow);
    column->addWidget(buildStatusPanel());
    return body;
}

// Creates the panel with its widgets still empty; sign, text, colours and last code all come from
// refresh(), so this must run before it.
QWidget* ScannerSheet::buildStatusPanel()
{
    m_statusBox = new QFrame(this);
    m_statusBox->setObjectName(QStringLiteral("statusPanel"));
    auto* column = new QVBoxLayout(m_statusBox);
    auto* row = new QHBoxLayout;
    m_statusIcon = new QLabel(m_statusBox);
    m_statusText = new QLabel(m_statusBox);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setWordWrap(true);
    m_dot = new PulsingDot(m_statusBox);
    row->addWidget(m_statusIcon);
    row->addWidget(m_statusText, 1);
    row->addWidget(m_dot);
    column->addLayout(row);
    m_lastCode = plainLabel(QString(), m_statusBox, QStringLiteral("lastCode"));
    m_lastCode->setFont(monospace(20, true));
    m_lastCode->setLayoutDirection(Qt::LeftToRight);
    // Lets the user mark the code with the mouse and copy it.
    m_lastCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_lastCode);
    return m_statusBox;
}

// Copies the connection's whole state into the widgets, whatever it was that changed. It can be
// called at any time once the constructor has built both pages, and repeating it with the same
// state leaves the same picture.
void ScannerSheet::refresh()
{
    const ScannerConnection& c = *m_connection;
    const bool serial = c.isSerial();
    m_hidMode->setChecked(!serial);
    m_serialMode->setChecked(serial);
    m_bodies->setCurrentIndex(serial ? 1 : 0);
    m_ok->setVisible(!serial);

    // The list is refilled only when the ports differ, so an unrelated change, such as a new
    // status, does not empty it. m_shownPorts is updated together with the list, because the
    // selection handler uses it to turn an index into a port.
    if (m_shownPorts != c.ports()) {
        m_shownPorts = c.ports();
        m_ports->clear();
        m_ports->addItems(m_shownPorts);
    }
    // A remembered port that is not attached now is not shown.
    m_ports->setCurrentIndex(c.selectedPort() ? static_cast<int>(m_shownPorts.indexOf(*c.selectedPort())) : -1);
    // findData() gives -1 for a rate that is not in the list, and the box then shows no selection.
    m_bauds->setCurrentIndex(m_bauds->findData(c.baud()));

    const SerialStatus status = c.status();
    const bool ready = status == SerialStatus::Ready;
    // Port and rate are locked while the connection is open; the user has to disconnect before
    // choosing others.
    m_ports->setEnabled(!ready);
    m_refresh->setEnabled(!ready);
    m_bauds->setEnabled(!ready);
    m_connect->setEnabled(c.canConnect());
    m_connect->setText(LedgioLocalizations::t(m_language, ready ? "scanner_disconnect" : "scanner_connect"));
    const bool connecting = status == SerialStatus::Connecting;
    // The icon gives way to the spinner while connecting, as the spinner sits at the left of the
    // button.
    m_connect->setIcon(connecting ? QIcon()
                                  : GlyphIcon::make(ready ? QStringLiteral("⛓") : QStringLiteral("🔗"), Qt::white));
    m_spinner->setVisible(connecting);
    // Centres the spinner by the button's present height: with 32 pixels and a spinner of 4, it
    // stands at (32 - 4) / 2 = 14.
    m_spinner->move(8, (m_connect->height() - m_spinner->height()) / 2);
    LedgioTheme::setSheet(m_connect, QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; "
                                            "padding: 6px 14px; font-weight: bold; }"
                                            "QPushButton:disabled { background: @borderStrong; }")
                                 .arg(QColor(ready ? LedgioTheme::rgb(ColourRole::Danger) : LedgioTheme::rgb(ColourRole::Primary)).name()));

    // Idle and Error share a sign and are told apart by colour and text. The colour chosen here is
    // used for the panel's ground, border, sign and text alike.
    QColor colour;
    QString glyph;
    switch (status) {
    case SerialStatus::Idle:
        colour = LedgioTheme::colour(ColourRole::MutedText);
        glyph = QStringLiteral("⊘");
        break;
    case SerialStatus::Connecting:
        colour = LedgioTheme::colour(ColourRole::Warning);
        glyph = QStringLiteral("⇄");
        break;
    case SerialStatus::Ready:
        colour = LedgioTheme::colour(ColourRole::Success);
        glyph = QStringLiteral("📡");
        break;
    case SerialStatus::Error:
        colour = LedgioTheme::colour(ColourRole::Danger);
        glyph = QStringLiteral("⊘");
        break;
    }
    // One colour serves twice, at 8% for the ground and 40% for the border. The selector by name
    // keeps the border off the labels inside.
    m_statusBox->setStyleSheet(QStringLiteral("QFrame#statusPanel { background: %1; border: 1px solid %2; "
                                              "border-radius: 10px; }")
                                   .arg(rgba(colour, 0.08), rgba(colour, 0.4)));
    m_statusIcon->setPixmap(GlyphIcon::make(glyph, colour).pixmap(22, 22));
    m_statusText->setText(LedgioLocalizations::t(m_language, ScannerConnection::statusKey(status)));
    m_statusText->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour.name()));
    // Set in every status, so the detail of an earlier error disappears once the status is no
    // longer Error.
    m_statusText->setToolTip(status == SerialStatus::Error ? c.errorDetail() : QString());
    m_dot->setVisible(ready);
    m_lastCode->setText(c.lastCode());
    // Hidden while there is no code, so the empty label takes no room in the panel.
    m_lastCode->setVisible(!c.lastCode().isEmpty());
}

// Hands the choice to the connection and then asks it for the mode, so the focus follows the mode
// in force and not the argument. The focus waits for the event loop, when the click has been dealt
// with.
void ScannerSheet::chooseMode(const QString& mode)
{
    detached(m_connection->setMode(mode));
    if (!m_connection->isSerial())
        QTimer::singleShot(0, this, [this] { focusField(); });
}

// Trims blanks at both ends, so " 4006 " is sent as "4006"; blanks inside the code stay. An empty
// field or one of blanks alone sends nothing, and the sheet stays open.
void ScannerSheet::submitHid()
{
    const QString code = m_field->text().trimmed();
    if (!code.isEmpty())
        Q_EMIT captured(code);
}

void ScannerSheet::focusField()
{
    // With this reason a line edit takes the focus without selecting its text, as it would when
    // reached with the Tab key.
    m_field->setFocus(Qt::OtherFocusReason);
}

}  // namespace ledgio
