/*
 * Edits the invoice header of an institution in a form that appears once the stored header has
 * been read. load() fills the widgets and keeps the header as read in m_loaded; current() gathers
 * the widgets back into a header, and a difference between the two counts as unsaved input.
 * Picture paths live in m_images, which the three tiles read and write. updateSave() decides
 * whether Save may be pressed, and save() writes the gathered header and closes the page. The
 * coroutines watch the screen with a QPointer, since it may be closed while they wait.
 */
#include "documents/screens/inst_invoice_settings_screen.h"
#include "kit/busy_page.h"
#include "kit/plain_label.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "core/platform/file_selector.h"
#include "core/platform/platform_registry.h"
#include "documents/header_image.h"
#include "documents/screens/inst_card.h"
#include "kit/field_problem.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "kit/unsaved_input.h"
#include "l10n/app_localizations.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

constexpr int kFormWidth = 760;
constexpr int kPreviewSide = 64;

// A wrapped plain label, bold when asked.
QLabel* wrappedLabel(const QString& text, QWidget* parent, bool bold = false)
{
    QLabel* label = bold ? boldPlainLabel(text, parent) : plainLabel(text, parent);
    wrapWithin(label);
    return label;
}

}  // namespace

// Builds the whole page before anything is read: the stack starts on the busy page at index 0, and
// load() turns to the form at index 1. buildForm() must run before the connections, because it
// creates m_saveButton.
InstitutionInvoiceSettingsScreen::InstitutionInvoiceSettingsScreen(const QString& language, QWidget* parent)
    : QWidget(parent),
      m_language(language)
{
    setObjectName(QStringLiteral("institutionInvoiceSettingsScreen"));
    setAccessibleName(tr3("title"));
    setAutoFillBackground(true);
    setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new PageTitleBar(tr3("title"), {}, QString(), this);
    m_saveIcon = new QToolButton(bar);
    m_saveIcon->setObjectName(QStringLiteral("headerSaveIcon"));
    m_saveIcon->setIcon(GlyphIcon::make(QStringLiteral("💾"), LedgioTheme::colour(ColourRole::Primary)));
    m_saveIcon->setIconSize(QSize(22, 22));
    m_saveIcon->setAutoRaise(true);
    m_saveIcon->setToolTip(LedgioLocalizations::t(language, QStringLiteral("save")));
    m_saveIcon->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("save")));
    m_saveIcon->setEnabled(false);
    bar->addTrailing(m_saveIcon);
    column->addWidget(bar);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(busyPage(QStringLiteral("headerLoading"), m_stack));

    auto* scroll = new QScrollArea(m_stack);
    scroll->setAccessibleName(tr3("title"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildForm());
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);

    connect(m_saveIcon, &QToolButton::clicked, this, [this] { detached(save()); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { detached(save()); });
    // Nothing counts as unsaved while loading, when the widgets do not hold the stored header yet,
    // nor while a save is under way.
    UnsavedInput::watch(
            this, [this] { return !m_loading && !m_saving && current() != m_loaded; },
            UnsavedInput::discardQuestion(language));
    detached(load());
}

QString InstitutionInvoiceSettingsScreen::tr3(const char* key) const
{
    return LedgioLocalizations::t(m_language, QStringLiteral("inst_header"), QString::fromLatin1(key));
}

// Made without a parent: buildForm() hands the line to the form or the tax box before a layout
// takes it.
QLineEdit* InstitutionInvoiceSettingsScreen::field(const char* key, const char* name)
{
    auto* line = new QLineEdit;
    line->setObjectName(QLatin1String(name));
    line->setAccessibleName(tr3(key));
    return line;
}

// Builds the tile of one picture and fills its entry in m_tiles. It must have run for all three
// images before showImages() follows the path pointers.
QWidget* InstitutionInvoiceSettingsScreen::imageTile(Image image, const char* key, const char* name)
{
    auto* tile = new QFrame;
    tile->setObjectName(QLatin1String(name) + QStringLiteral("Tile"));
    instCard(tile, std::nullopt, std::nullopt, 12);
    // The picture and its name above, its buttons under them, so that no
    // language's words squeeze the upload button out of its text.
    auto* column = new QVBoxLayout(tile);
    auto* row = new QHBoxLayout;
    auto* actions = new QHBoxLayout;
    column->addLayout(row);
    column->addLayout(actions);
    Tile& parts = m_tiles[static_cast<int>(image)];
    parts.preview = new QToolButton(tile);
    parts.preview->setObjectName(QLatin1String(name) + QStringLiteral("Preview"));
    parts.preview->setFixedSize(kPreviewSide, kPreviewSide);
    parts.preview->setIconSize(QSize(kPreviewSide - 4, kPreviewSide - 4));
    parts.preview->setAccessibleName(tr3(key));
    LedgioTheme::setSheet(parts.preview, QStringLiteral("QToolButton { border: 1px dashed @fieldBorder; border-radius: 8px;"
                                                " background: transparent; }")
                                 + LedgioTheme::toolButtonFocusRing());
    row->addWidget(parts.preview);
    row->addWidget(wrappedLabel(tr3(key), tile), 1);
    parts.upload = new QPushButton(tr3("upload"), tile);
    parts.upload->setObjectName(QLatin1String(name) + QStringLiteral("Upload"));
    // Three tiles, three uploads: each says which picture it takes.
    parts.upload->setAccessibleName(tr3("upload") + QStringLiteral(" — ") + tr3(key));
    parts.upload->setToolTip(parts.upload->accessibleName());
    parts.remove = new QToolButton(tile);
    parts.remove->setObjectName(QLatin1String(name) + QStringLiteral("Remove"));
    parts.remove->setIcon(GlyphIcon::make(QStringLiteral("🗑"), LedgioTheme::colour(ColourRole::DangerText)));
    parts.remove->setAutoRaise(true);
    parts.remove->setToolTip(tr3("remove"));
    parts.remove->setAccessibleName(tr3("remove") + QStringLiteral(" — ") + tr3(key));
    actions->addWidget(parts.upload, 1);
    actions->addWidget(parts.remove);
    // Points into m_images, a member that lives as long as the tiles' entries. show() assigns to
    // that header in place, so the pointer stays good and sees the new path.
    parts.path = image == Image::Logo ? &m_images.logo : image == Image::Stamp ? &m_images.stamp : &m_images.signature;
    connect(parts.preview, &QToolButton::clicked, this, [this, image] { detached(pick(image)); });
    connect(parts.upload, &QPushButton::clicked, this, [this, image] { detached(pick(image)); });
    // Only the path in the form is cleared; the stored header changes when Save is pressed.
    connect(parts.remove, &QToolButton::clicked, this, [this, image] {
        m_tiles[static_cast<int>(image)].path->clear();
        showImages();
    });
    return tile;
}

// Lays out the form from top to bottom: pictures, text fields, tax, legal note, next serial and
// Save. The inputs are still empty here; show() fills them after loading.
QWidget* InstitutionInvoiceSettingsScreen::buildForm()
{
    auto* holder = new QWidget;
    auto* outer = new QHBoxLayout(holder);
    auto* form = new QWidget(holder);
    form->setMaximumWidth(kFormWidth);
    outer->addStretch();
    // With a factor of 100 against stretches of 0, the form takes all the width up to its limit.
    // Of 1000 free pixels it gets 760, and the two sides share the other 240.
    outer->addWidget(form, 100);
    outer->addStretch();
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(10);

    auto* tiles = new QGridLayout;
    tiles->addWidget(imageTile(Image::Logo, "logo", "logo"), 0, 0);
    tiles->addWidget(imageTile(Image::Stamp, "stamp", "stamp"), 0, 1);
    tiles->addWidget(imageTile(Image::Signature, "signature", "signature"), 0, 2);
    column->addLayout(tiles);
    auto* divider = new QFrame(form);
    divider->setFrameShape(QFrame::HLine);
    LedgioTheme::setSheet(divider, QStringLiteral("color: @border;"));
    column->addWidget(divider);

    m_name = field("name", "headerName");
    m_city = field("city", "headerCity");
    m_branch = field("branch", "headerBranch");
    m_nif = field("nif", "headerNif");
    m_rc = field("rc", "headerRc");
    m_email = field("email", "headerEmail");
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_iban = field("iban", "headerIban");
    m_legalRep = field("legal_rep", "headerLegalRep");
    m_paymentTerms = field("payment_terms", "headerPaymentTerms");
    m_serialPrefix = field("serial_prefix", "headerSerialPrefix");
    const QList<QPair<const char*, QLineEdit*>> fields = {
            {"name", m_name},     {"city", m_city},           {"branch", m_branch},
            {"nif", m_nif},       {"rc", m_rc},               {"email", m_email},
            {"iban", m_iban},     {"legal_rep", m_legalRep},  {"payment_terms", m_paymentTerms},
            {"serial_prefix", m_serialPrefix}};
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < fields.size(); ++i) {
        // A pair of fields takes two grid rows, labels over inputs. For i = 5 the row is (5 / 2) *
        // 2 = 4 and the column is 1, so the label sits in row 4 and its field in row 5.
        const int row = (i / 2) * 2;
        const int col = i % 2;
        auto* label = wrappedLabel(tr3(fields[i].first), form);
        label->setBuddy(fields[i].second);
        fields[i].second->setParent(form);
        grid->addWidget(label, row, col);
        grid->addWidget(fields[i].second, row + 1, col);
    }
    column->addLayout(grid);

    auto* taxBox = new QFrame(form);
    taxBox->setObjectName(QStringLiteral("headerTaxBox"));
    instCard(taxBox, std::nullopt, std::nullopt, 12);
    auto* taxColumn = new QVBoxLayout(taxBox);
    m_tax = new QCheckBox(tr3("tax"), taxBox);
    m_tax->setObjectName(QStringLiteral("headerTaxSwitch"));
    m_taxRate = field("tax_rate", "headerTaxRate");
    m_taxRate->setParent(taxBox);
    m_taxRate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* rateLabel = wrappedLabel(tr3("tax_rate"), taxBox);
    rateLabel->setBuddy(m_taxRate);
    taxColumn->addWidget(m_tax, 0, Qt::AlignLeft);
    taxColumn->addWidget(rateLabel);
    taxColumn->addLayout(FieldProblem::wrap(m_taxRate));
    // The rate matters only while tax is on, so it is hidden with its label otherwise. Save is
    // judged again both ways, because switching tax off lifts a refusal of the rate.
    connect(m_tax, &QCheckBox::toggled, this, [rateLabel, this](bool on) {
        rateLabel->setVisible(on);
        m_taxRate->setVisible(on);
        updateSave();
        if (!on)
            return;
        // The field that just appeared is brought into view once laid out.
        QPointer<QWidget> rate = m_taxRate;
        QTimer::singleShot(0, this, [rate] {
            // The form keeps no pointer to its scroll area, so the nearest one is found by walking
            // up the parents. If the rate field has gone, the walk starts at null and does
            // nothing.
            for (QWidget* up = rate ? rate->parentWidget() : nullptr; up; up = up->parentWidget()) {
                if (auto* area = qobject_cast<QScrollArea*>(up)) {
                    area->ensureWidgetVisible(rate, 16, 24);
                    break;
                }
            }
        });
    });
    connect(m_taxRate, &QLineEdit::textChanged, this, [this] { updateSave(); });
    // Hidden by hand at the start: the box begins unchecked, and toggled does not fire when a
    // header without tax leaves it so.
    rateLabel->setVisible(false);
    m_taxRate->setVisible(false);
    column->addWidget(taxBox);

    auto* noteLabel = wrappedLabel(tr3("legal_note"), form);
    m_legalNote = new QPlainTextEdit(form);
    m_legalNote->setObjectName(QStringLiteral("headerLegalNote"));
    m_legalNote->setAccessibleName(tr3("legal_note"));
    // Tab moves on to the next field instead of typing a tab into the note.
    m_legalNote->setTabChangesFocus(true);
    m_legalNote->setFixedHeight(m_legalNote->fontMetrics().lineSpacing() * 3 + 16);
    noteLabel->setBuddy(m_legalNote);
    column->addWidget(noteLabel);
    column->addWidget(m_legalNote);

    m_nextSerial = wrappedLabel(QString(), form);
    m_nextSerial->setObjectName(QStringLiteral("headerNextSerial"));
    LedgioTheme::setSheet(m_nextSerial, QStringLiteral("color: @mutedText;"));
    column->addWidget(m_nextSerial);

    m_saveButton = new QPushButton(LedgioLocalizations::t(m_language, QStringLiteral("save")), form);
    m_saveButton->setObjectName(QStringLiteral("headerSaveButton"));
    m_saveButton->setMinimumHeight(40);
    m_saveButton->setEnabled(false);
    column->addWidget(m_saveButton);
    column->addStretch();
    return holder;
}

// Puts a header into the widgets and m_images. Setting them can fire the handlers that call
// updateSave(), which keeps Save off because m_loading is still true when load() calls this.
void InstitutionInvoiceSettingsScreen::show(const InvoiceHeader& header)
{
    m_name->setText(header.name);
    m_city->setText(header.city);
    m_branch->setText(header.branch);
    m_nif->setText(header.nif);
    m_rc->setText(header.rc);
    m_email->setText(header.email);
    m_iban->setText(header.iban);
    m_legalRep->setText(header.legalRep);
    m_paymentTerms->setText(header.paymentTerms);
    m_serialPrefix->setText(header.serialPrefix);
    m_taxRate->setText(header.defaultTaxRate);
    m_tax->setChecked(header.taxEnabled);
    m_legalNote->setPlainText(header.legalNote);
    m_images = header;
    m_nextSerial->setText(tr3("next_serial") + QStringLiteral(": ") + isolatedLtr(header.nextSerial));
    showImages();
}

// Starts from m_loaded so that what the form has no input for, such as nextSerial, keeps its
// loaded value. Without this base such a value could make an untouched form differ from m_loaded
// and count as unsaved.
InvoiceHeader InstitutionInvoiceSettingsScreen::current() const
{
    InvoiceHeader header = m_loaded;
    header.name = m_name->text();
    header.city = m_city->text();
    header.branch = m_branch->text();
    header.nif = m_nif->text();
    header.rc = m_rc->text();
    header.email = m_email->text();
    header.iban = m_iban->text();
    header.legalRep = m_legalRep->text();
    header.paymentTerms = m_paymentTerms->text();
    header.serialPrefix = m_serialPrefix->text();
    header.defaultTaxRate = m_taxRate->text();
    header.taxEnabled = m_tax->isChecked();
    header.legalNote = m_legalNote->toPlainText();
    header.logo = m_images.logo;
    header.stamp = m_images.stamp;
    header.signature = m_images.signature;
    return header;
}

// Brings the tiles in line with their paths. The upload button shows only without a picture and
// the remove button only with one; the preview opens the picker in both states.
void InstitutionInvoiceSettingsScreen::showImages()
{
    for (Tile& tile : m_tiles) {
        const bool shown = headerImageShown(*tile.path);
        if (shown) {
            const QPixmap picture(*tile.path);
            // Scaled to fit the 60 by 60 icon without distortion: a 600 by 300 logo becomes 60 by
            // 30.
            tile.preview->setIcon(QIcon(picture.scaled(tile.preview->iconSize(), Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation)));
        } else {
            tile.preview->setIcon(GlyphIcon::make(QStringLiteral("🖼"), LedgioTheme::colour(ColourRole::Muted)));
        }
        tile.upload->setVisible(!shown);
        tile.remove->setVisible(shown);
    }
}

// Reads the stored header and opens the form. m_loading must be cleared before updateSave(), which
// otherwise leaves Save disabled. m_loaded and the widgets take the same header, so the unsaved
// check starts from equal sides.
QCoro::Task<> InstitutionInvoiceSettingsScreen::load()
{
    QPointer<InstitutionInvoiceSettingsScreen> self(this);
    const InvoiceHeader header = co_await InvoiceHeader::load();
    if (!self)
        co_return;
    m_loaded = header;
    show(header);
    m_loading = false;
    updateSave();
    m_stack->setCurrentIndex(1);
    Q_EMIT loaded();
}

// Lets the user choose a picture and has a copy kept for the header. Nothing happens while
// loading, without a file selector, or when no picture is chosen. The new path goes into the form
// alone, so it is stored with the next Save.
QCoro::Task<> InstitutionInvoiceSettingsScreen::pick(Image image)
{
    QPointer<InstitutionInvoiceSettingsScreen> self(this);
    auto* selector = PlatformRegistry::instance().find<FileSelector>(PluginKind::FileSelector);
    if (!selector || m_loading)
        co_return;
    const std::optional<QString> picked = co_await selector->pickImage();
    if (!picked || !self)
        co_return;
    // Indexed by the enum, so the order must follow Image: Stamp is 1 and gives "stamp".
    static const char* const kinds[] = {"logo", "stamp", "signature"};
    const auto copy = co_await keepHeaderImage(*picked, QString::fromLatin1(kinds[static_cast<int>(image)]));
    if (!self)
        co_return;
    // A copy that failed leaves the form as it was.
    if (!copy) {
        showAppSnack(window(), SnackBar::coloured(tr3("image_not_copied"), SnackBar::kFailure));
        co_return;
    }
    *m_tiles[static_cast<int>(image)].path = *copy;
    showImages();
}

// A blank rate is let through, and so is any text while tax is off. With tax on, "abc" is refused
// because no number can be read from it.
bool InstitutionInvoiceSettingsScreen::rateRefused() const
{
    const QString text = m_taxRate->text();
    return m_tax->isChecked() && !text.trimmed().isEmpty() && !readTypedNumber(text, NumberField::Rate).value;
}

// Sets the message under the rate and the state of both Save buttons together. Run it after
// changing anything it looks at: m_loading, m_saving, the tax box or the rate.
void InstitutionInvoiceSettingsScreen::updateSave()
{
    const QString text = m_taxRate->text();
    const NumberProblem problem = rateRefused() ? readTypedNumber(text, NumberField::Rate).problem : NumberProblem::None;
    // Also runs when the problem is gone but an earlier message still stands, so that the message
    // is replaced; a field with neither is left alone.
    if (problem != NumberProblem::None || !FieldProblem::shown(m_taxRate).isEmpty())
        FieldProblem::show(m_taxRate, numberProblemText(problem, m_language));
    const bool can = !m_loading && !m_saving && problem == NumberProblem::None;
    m_saveIcon->setEnabled(can);
    m_saveButton->setEnabled(can);
}

QCoro::Task<> InstitutionInvoiceSettingsScreen::save()
{
    // Checked here as well as on the buttons, since a second save must not start while one is
    // being written.
    if (m_loading || m_saving || rateRefused())
        co_return;
    QPointer<InstitutionInvoiceSettingsScreen> self(this);
    m_saving = true;
    m_saveIcon->setEnabled(false);
    m_saveButton->setEnabled(false);
    m_saveButton->setText(LedgioLocalizations::t(m_language, QStringLiteral("inst_header"), QStringLiteral("saving")));
    // A snapshot of the form: a change made while it is being written is not part of what gets
    // stored.
    const InvoiceHeader form = current();
    const ServiceOutcome<> saved = co_await form.save();
    if (!self)
        co_return;
    // Cleared on failure too, and before updateSave(), or Save would stay disabled.
    m_saving = false;
    updateSave();
    m_saveButton->setText(LedgioLocalizations::t(m_language, QStringLiteral("save")));
    if (saved.ok()) {
        // The saved form becomes the base of the unsaved check before the route is closed;
        // otherwise the page would close with its input still counted as unsaved.
        m_loaded = form;
        showAppSnack(window(), SnackBar::coloured(tr3("saved"), SnackBar::kSuccess));
        Q_EMIT saveFinished(true);
        Navigator::closeRoute(this);
        co_return;
    }
    // On failure the page stays open with what was typed, m_loaded is unchanged and Save can be
    // pressed again.
    showAppSnack(window(), SnackBar::coloured(tr3(saved.failure == ServiceFailure::Unreadable ? "unreadable" : "failed"),
                                              SnackBar::kFailure));
    Q_EMIT saveFinished(false);
}

}  // namespace ledgio
