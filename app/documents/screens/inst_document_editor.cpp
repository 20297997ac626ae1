/*
 * Builds the form for a new or existing quote or invoice and keeps what is typed until it is
 * stored. Edits to lines, dates and the contract go straight into m_doc, while client, notes,
 * phone, project and tax stay in their fields until store() copies them into a working document.
 * Changes to the lines end in refreshLines(), which redraws rows, totals, the save button and the
 * Tab order from m_doc. Saving and printing both write through store() and shut each other out
 * with m_saving and m_printing. A snapshot of the form, m_cleanState, tells whether anything is
 * unsaved.
 */
#include "documents/screens/inst_document_editor.h"

#include "core/app_state.h"
#include "core/app_user.h"
#include "core/audit.h"
#include "core/date_time.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "documents/documents_store_lists.h"
#include "documents/inst_docs_service.h"
#include "documents/inst_document_draft.h"
#include "documents/inst_inventory_service.h"
#include "documents/inst_texts.h"
#include "documents/screens/inst_document_output.h"
#include "documents/screens/inst_line_sheet.h"
#include "documents/screens/inst_product_picker.h"
#include "kit/glyph_icon.h"
#include "kit/keyboard_habits.h"
#include "kit/day_picker.h"
#include "kit/desktop_layout.h"
#include "kit/emptied_layout.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "kit/unsaved_input.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// loadRefs() uses these keys three ways: to ask for the lists, to fetch them, and to test whether
// one was unreadable. The same constants must serve all three, or an unreadable list would go
// unnoticed.
const QString kContractsKey = QStringLiteral("contracts");
const QString kOrgInfoKey = QString::fromLatin1(DocumentsStoreLists::kOrgInfo);

// The label becomes both placeholder and accessible name. The layout methods read the placeholder
// back as the caption above the field, so changing a placeholder before the layout runs changes
// the caption too.
QLineEdit* field(QWidget* parent, const QString& label, const char* name, const QString& text = {})
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    return edit;
}

// The field under a small grey caption, so that a filled field still says
// what it holds.
QWidget* captioned(QWidget* fieldWidget, const QString& caption)
{
    // The holder takes the field's current parent, so the field must already sit on the form's
    // body when it is captioned. The label is the field's buddy, which ties the caption to the
    // input for assistive tools.
    auto* holder = new QWidget(fieldWidget->parentWidget());
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* label = plainLabel(caption, holder);
    label->setStyleSheet(QStringLiteral("color: grey;"));
    label->setBuddy(fieldWidget);
    column->addWidget(label);
    column->addLayout(FieldProblem::wrap(fieldWidget));
    return holder;
}

// Scales from the label's own font rather than setting a fixed size, so titles follow the
// application font: 10 pt becomes 11 pt.
QLabel* sectionTitle(QWidget* parent, const QString& text)
{
    auto* label = plainLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    label->setFont(bold);
    return label;
}

QString textOfMember(const Record& map, const char* key)
{
    return toQString(textOf(map, key));
}

}  // namespace

// An existing document is cloned and a new one gets a fresh id at once, so saving twice writes the
// same id. m_doc reads m_docType, not the parameter, which has been moved from by then; m_docType
// must therefore be initialised before m_doc.
InstDocumentEditor::InstDocumentEditor(AppState& state, QString docType, std::optional<InstDocument> existing, bool hasStock,
                                       bool hasProjects, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_language(state.language()),
      m_currency(state.currency()),
      m_docType(std::move(docType)),
      m_existing(existing.has_value()),
      m_hasStock(hasStock),
      m_hasProjects(hasProjects),
      m_doc(existing ? existing->clone() : InstDocument(Audit::newId(), m_docType.toStdString()))
{
    setObjectName(QStringLiteral("instDocumentEditor"));
    setAccessibleName(pageTitle());
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    // The order matters from here on. formState() reads the fields, so build() has to come first,
    // and loadRefs() compares the form with m_cleanState, so the snapshot must exist before
    // loading starts.
    build();
    m_cleanState = formState();
    // A quote or invoice typed and not saved is not lost by Back or Escape.
    UnsavedInput::watch(this, [this] { return formState() != m_cleanState; },
                        UnsavedInput::discardQuestion(m_language));
    detached(loadRefs());
}

// Starts from a clone of m_doc, which already carries lines, dates and contract, and lays the
// typed fields over it. Two equal texts mean nothing to lose. The texts are trimmed as in store(),
// so a trailing space in the client name does not count as a change.
std::string InstDocumentEditor::formState() const
{
    // What a save would write, as text: the document as the form shows it.
    InstDocument shown = m_doc.clone();
    shown.clientName = m_client->text().trimmed().toStdString();
    shown.notes = m_notes->toPlainText().trimmed().toStdString();
    shown.clientPhone = m_phone->text().trimmed().toStdString();
    shown.projectName = m_project->text().trimmed().toStdString();
    // A refused rate counts as typed input too.
    shown.taxRate = InstDocumentDraft::typedRate(m_tax->text()).value_or(-1.0);
    return shown.toMap().dump();
}

void InstDocumentEditor::keyPressEvent(QKeyEvent* event)
{
    // A bare Escape is taken; with a modifier held, the key goes on to QWidget. Accepting the
    // event keeps it from reaching the parent widgets as well.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The route that holds the page closes as its back control closes it.
        detached(Navigator::dismissRoute(this));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Chooses between the two forms: an invoice with stock and without projects gets the till form,
// and everything else, quotes included, the formal one. Layout, row type, totals, validation and
// storing all branch on this, so the answer must stay the same for as long as the page lives.
bool InstDocumentEditor::isSimpleSale() const
{
    return m_docType == QLatin1String(InstDocument::kInvoice) && m_hasStock && !m_hasProjects;
}

// The pieces are made first and placed afterwards, because both forms share the same fields and
// differ in which they show and where. The closing refreshLines() touches the totals card, the tax
// field and the save button, so all of those must exist before it runs.
void InstDocumentEditor::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildActions());

    auto* scroll = new QScrollArea(this);
    scroll->setAccessibleName(pageTitle());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(24, 12, 24, 24);
    form->setSpacing(10);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    buildHeader(body);
    QWidget* lines = buildLines(body);
    buildTotals(body);
    if (isSimpleSale())
        layOutSimpleSale(form, lines);
    else
        layOutFormal(form, lines);
    form->addStretch();
    refreshDates();
    refreshLines();
}

// Depends only on the type and on whether a document was passed in. The constructor can therefore
// call it before build(), and the title of a new document does not change to the editing one after
// its first save.
QString InstDocumentEditor::pageTitle() const
{
    const bool quote = m_docType == QLatin1String(InstDocument::kQuote);
    return !m_existing ? itr(m_language, quote ? QStringLiteral("new_quote") : QStringLiteral("new_invoice"))
                       : itr(m_language, quote ? QStringLiteral("edit_quote") : QStringLiteral("edit_invoice"));
}

QWidget* InstDocumentEditor::buildActions()
{
    auto* bar = new PageTitleBar(pageTitle(), {}, QString(), this);
    m_printButton = new QPushButton(QStringLiteral("🖨  ") + itr(m_language, QStringLiteral("print")), bar);
    m_printButton->setObjectName(QStringLiteral("printButton"));
    m_printButton->setToolTip(itr(m_language, QStringLiteral("print")));
    // Printing opens once store() has succeeded on this page, which is what m_saved records. An
    // existing document that was just opened also has to be saved here first.
    m_printButton->setEnabled(false);
    m_saveButton = new QPushButton(GlyphIcon::make(QStringLiteral("✓"), Qt::white), itr(m_language, QStringLiteral("save")), bar);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    bar->addTrailing(m_printButton);
    bar->addTrailing(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { detached(save()); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { detached(printSaved()); });
    return bar;
}

// Creates the fields of both forms, whichever one is shown. formState() and orderTabs() can then
// use the phone, project and tax fields without testing for null; the simple sale merely hides
// them.
void InstDocumentEditor::buildHeader(QWidget* body)
{
    m_client = field(body,
                     isSimpleSale() ? itr(m_language, QStringLiteral("client_name")) + QStringLiteral(" (")
                                              + itr(m_language, QStringLiteral("optional")) + QLatin1Char(')')
                                    : itr(m_language, QStringLiteral("client_name")),
                     "clientField", QString::fromStdString(m_doc.clientName));
    m_phone = field(body, itr(m_language, QStringLiteral("client_phone")), "phoneField", QString::fromStdString(m_doc.clientPhone));
    m_project = field(body, itr(m_language, QStringLiteral("project_name")), "projectField",
                      QString::fromStdString(m_doc.projectName));
    // A rate of zero leaves the field blank instead of showing 0. For a new document that blank is
    // also what lets loadRefs() fill in the organisation's default rate.
    m_tax = field(body, itr(m_language, QStringLiteral("tax_rate")), "taxField",
                  m_doc.taxRate > 0 ? InstDocumentDraft::fieldText(m_doc.taxRate) : QString());
    m_tax->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_notes = new QPlainTextEdit(QString::fromStdString(m_doc.notes), body);
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_notes->setPlaceholderText(itr(m_language, QStringLiteral("notes")));
    m_notes->setAccessibleName(itr(m_language, QStringLiteral("notes")));
    // Tab would otherwise be typed into the notes as a character and hold the keyboard there,
    // breaking the chain that orderTabs() builds.
    m_notes->setTabChangesFocus(true);
    // Room for two lines of text plus 16 pixels: with a line spacing of 18 the height is 18 * 2 +
    // 16 = 52.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 16);
    m_contract = new QComboBox(body);
    m_contract->setObjectName(QStringLiteral("contractBox"));
    m_contract->setAccessibleName(itr(m_language, QStringLiteral("link_contract")));
    // Stays hidden until loadRefs() finds contracts to offer. This is an explicit hide, so showing
    // the captioned row later is not enough; the box has to be shown as well.
    m_contract->hide();
    m_issueTile = new QPushButton(body);
    m_issueTile->setObjectName(QStringLiteral("issueDateTile"));
    m_dueTile = new QPushButton(body);
    m_dueTile->setObjectName(QStringLiteral("dueDateTile"));
    // The flag given to pickDate() picks the date: false is the issue date, true the due date.
    connect(m_issueTile, &QPushButton::clicked, this, [this] { pickDate(false); });
    connect(m_dueTile, &QPushButton::clicked, this, [this] { pickDate(true); });
}

// Makes the empty container for the lines. refreshLines() finds it again through
// m_lines->parentWidget(), so the layout has to stay installed directly on this holder.
QWidget* InstDocumentEditor::buildLines(QWidget* body)
{
    auto* holder = new QWidget(body);
    holder->setObjectName(QStringLiteral("lineRows"));
    m_lines = new QVBoxLayout(holder);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(4);
    return holder;
}

void InstDocumentEditor::buildTotals(QWidget* body)
{
    m_totals = new QWidget(body);
    m_totals->setObjectName(QStringLiteral("totalsCard"));
    LedgioTheme::setSheet(m_totals, QStringLiteral("#totalsCard { background: @page; border-radius: 12px; }"));
    auto* grid = new QGridLayout(m_totals);
    // The label column takes the spare width, which pushes the figures in column 1 to the far
    // edge. refreshTotals() and totalsTexts() cast this layout to QGridLayout unchecked and rely
    // on labels in column 0 and figures in column 1.
    grid->setColumnStretch(0, 1);
}

// The layout is returned without a parent; the caller's addLayout() takes ownership. A hidden due
// tile takes up no room, so in a simple sale the issue date has the row to itself.
QHBoxLayout* InstDocumentEditor::datesRow() const
{
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_issueTile);
    dates->addWidget(m_dueTile);
    return dates;
}

// The fields this form does without are hidden but stay children of the body. store() skips phone,
// project and tax for a simple sale, so the stored values of an existing document are not
// overwritten from hidden fields.
void InstDocumentEditor::layOutSimpleSale(QVBoxLayout* form, QWidget* lines)
{
    QWidget* body = lines->parentWidget();
    m_phone->hide();
    m_project->hide();
    m_tax->hide();
    m_dueTile->hide();
    form->addWidget(captioned(m_client, m_client->placeholderText()));
    form->addLayout(datesRow());
    form->addWidget(sectionTitle(body, itr(m_language, QStringLiteral("inst_products"))));
    // The visible label carries a magnifier glyph; the accessible name is then set again without
    // it, so that a screen reader reads the words alone.
    m_search = field(body, QStringLiteral("🔍  ") + itr(m_language, QStringLiteral("search_product")), "productSearch");
    m_search->setAccessibleName(itr(m_language, QStringLiteral("search_product")));
    form->addWidget(m_search);
    m_matches = new QWidget(body);
    m_matches->setObjectName(QStringLiteral("matchesCard"));
    new QVBoxLayout(m_matches);
    form->addWidget(m_matches);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refreshMatches(); });
    KeyboardHabits::leadToResults(m_search, m_matches, QStringLiteral("matchRow"));
    form->addWidget(lines);
    form->addWidget(m_totals);
    form->addWidget(captioned(m_notes, m_notes->placeholderText()));
}

void InstDocumentEditor::layOutFormal(QVBoxLayout* form, QWidget* lines)
{
    QWidget* body = lines->parentWidget();
    const bool quote = m_docType == QLatin1String(InstDocument::kQuote);
    form->addWidget(sectionTitle(body, itr(m_language, quote ? QStringLiteral("quote") : QStringLiteral("invoice"))));
    form->addWidget(captioned(m_client, m_client->placeholderText()));
    form->addWidget(captioned(m_phone, m_phone->placeholderText()));
    form->addWidget(captioned(m_project, m_project->placeholderText()));
    // The contract choice shows, under its caption, once there are contracts to link.
    QWidget* contractRow = captioned(m_contract, m_contract->accessibleName());
    contractRow->setObjectName(QStringLiteral("contractRow"));
    contractRow->hide();
    form->addWidget(contractRow);
    form->addLayout(datesRow());
    form->addLayout(linesHeader(body));
    form->addWidget(lines);
    form->addWidget(captioned(m_tax, m_tax->placeholderText()));
    form->addWidget(m_totals);
    form->addWidget(captioned(m_notes, m_notes->placeholderText()));
    // Listens to textChanged rather than textEdited, so the default rate that loadRefs() sets from
    // code refreshes the totals too. A blank rate is no problem. The problem text is updated when
    // there is one to show or one still showing, so correcting the input also takes the old
    // message away.
    connect(m_tax, &QLineEdit::textChanged, this, [this] {
        const QString text = m_tax->text();
        const NumberProblem problem = text.trimmed().isEmpty() ? NumberProblem::None
                                                               : readTypedNumber(text, NumberField::Rate).problem;
        if (problem != NumberProblem::None || !FieldProblem::shown(m_tax).isEmpty())
            FieldProblem::show(m_tax, numberProblemText(problem, m_language));
        refreshTotals();
        updateSaveButton();
    });
}

// Offers the ways of adding a line that the business has: the product picker with stock, service
// lines with projects, both buttons with both, and one plain button with neither. The buttons are
// collected in m_lineButtons because orderTabs() needs them in the order shown.
QHBoxLayout* InstDocumentEditor::linesHeader(QWidget* body)
{
    auto* header = new QHBoxLayout;
    header->addWidget(sectionTitle(body, itr(m_language, QStringLiteral("lines"))));
    header->addStretch();
    auto lineButton = [&](const QString& text, const char* name, auto onClick) {
        auto* button = new QPushButton(text, body);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, onClick);
        header->addWidget(button);
        m_lineButtons << button;
    };
    if (m_hasStock)
        lineButton(QStringLiteral("📦  ") + itr(m_language, QStringLiteral("add_products")), "addProductsButton",
                   [this] { openProductPicker(); });
    if (m_hasProjects)
        lineButton(QStringLiteral("🛠  ") + itr(m_language, QStringLiteral("add_service")), "addServiceButton",
                   [this] { addServiceLine(); });
    if (!m_hasStock && !m_hasProjects)
        lineButton(QStringLiteral("+  ") + itr(m_language, QStringLiteral("add_line")), "addLineButton",
                   [this] { addServiceLine(); });
    return header;
}

void InstDocumentEditor::refreshDates()
{
    const bool quote = m_docType == QLatin1String(InstDocument::kQuote);
    m_issueTile->setText(QStringLiteral("📅  ") + itr(m_language, QStringLiteral("issue_date")) + QStringLiteral(": ")
                         + isolatedLtr(instDate(m_doc.issueDate)));
    m_dueTile->setText(QStringLiteral("📅  ") + itr(m_language, quote ? QStringLiteral("valid_until") : QStringLiteral("due_date"))
                       + QStringLiteral(": ") + isolatedLtr(instDate(m_doc.dueDate)));
}

// A product line is known by its product id, so a click on a search match can find the row already
// on screen. Other lines go by position: the third line, if it has no product, gets "idx2".
// Positions shift when a line is removed, so such a key holds only until the next refreshLines().
QString InstDocumentEditor::lineKey(int index) const
{
    const InstDocLine& line = m_doc.lines[std::size_t(index)];
    return line.productId ? QString::fromStdString(*line.productId) : QStringLiteral("idx") + QString::number(index);
}

// Gives null when no till row shows that key. Formal rows register no quantity field, so the
// answer there is null for any key.
QLineEdit* InstDocumentEditor::qtyField(const QString& key) const
{
    const auto it = m_qtyFields.find(key);
    return it == m_qtyFields.end() ? nullptr : it->second.data();
}

// Makes a line of the formal form: the row is itself a button that opens the line sheet, with a
// second button inside it for removal. It is built without a parent, which refreshLines() sets.
// The captured index is good only until the lines change, and refreshLines() then replaces the
// rows.
QWidget* InstDocumentEditor::lineRow(int index)
{
    const InstDocLine& line = m_doc.lines[std::size_t(index)];
    auto* row = new QPushButton;
    // The style sheet below selects the row by this name, for instance #lineRow2, so the card's
    // border and background are not taken over by the remove button inside it.
    row->setObjectName(QStringLiteral("lineRow%1").arg(index));
    row->setFlat(true);
    row->setMinimumHeight(60);
    // A card on the page, not a filled button: its texts keep their own colours.
    LedgioTheme::setSheet(row, QStringLiteral("QPushButton#%1 { background: palette(base); border: 1px solid @border;"
                                      " border-radius: 10px; padding: 0px; text-align: start; }"
                                      " QPushButton#%1:hover { border-color: @primary; }"
                                      " QPushButton#%1:focus { border: 2px solid @primary; }").arg(row->objectName()));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(10);
    auto* icon = new QLabel(line.kind == "product" ? QStringLiteral("📦") : QStringLiteral("🛠"), row);
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    // Labels inside a button take the button's white: the row's words get the page's colours.
    const QString ink = QApplication::palette().color(QPalette::WindowText).name();
    auto* title = plainLabel(isolatedText(QString::fromStdString(line.description)), row);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
    alignAtStart(title, layoutDirection());
    const QString sub = instLineFigures(InstDocumentDraft::quantityText(line.qty), QString::fromStdString(line.unit),
                                        m_currency, line.unitPrice);
    // In Arabic a right-to-left mark first: figures alone would read left to right.
    auto* subtitle = plainLabel((layoutDirection() == Qt::RightToLeft ? QString(QChar(0x200F)) : QString()) + sub, row,
                                QStringLiteral("lineSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: grey;"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    auto* amount = plainLabel(isolatedLtr(shownMoney(line.amount(), m_currency)), row, QStringLiteral("lineAmount"));
    amount->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(ink));
    layout->addWidget(amount);
    auto* remove = new QPushButton(QStringLiteral("🗑"), row);
    remove->setObjectName(QStringLiteral("removeLine"));
    remove->setAccessibleName(itr(m_language, QStringLiteral("delete")));
    remove->setToolTip(remove->accessibleName());
    LedgioTheme::setSheet(remove, QStringLiteral("QPushButton { color: @dangerText; background: transparent; border: none;"
                                         " padding: 0px; }"
                                         " QPushButton:hover, QPushButton:focus { background: @dangerTint; }"));
    remove->setFixedWidth(40);
    layout->addWidget(remove);
    // The inner button takes its own click, so pressing it removes the line without also opening
    // it.
    connect(remove, &QPushButton::clicked, this, [this, index] { removeLine(index); });
    // The row opens the line: a screen reader names it by what it shows.
    row->setAccessibleName(withoutBidiControls(QString::fromStdString(line.description)));
    row->setAccessibleDescription(withoutBidiControls(sub) + QStringLiteral(" = ")
                                  + shownMoney(line.amount(), m_currency));
    connect(row, &QPushButton::clicked, this, [this, index] { editLine(index); });
    return row;
}

// Makes a line of the simple sale, with the quantity edited in place. Typing updates m_doc, this
// row's labels and the totals directly instead of going through refreshLines(), which would
// destroy the very field being typed in.
QWidget* InstDocumentEditor::tillRow(int index)
{
    const InstDocLine& line = m_doc.lines[std::size_t(index)];
    const QString key = lineKey(index);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("tillRow%1").arg(index));
    auto* layout = new QHBoxLayout(row);
    auto* texts = new QVBoxLayout;
    auto* title = plainLabel(isolatedText(QString::fromStdString(line.description)), row);
    auto* price = plainLabel(QString(), row, QStringLiteral("tillPrice"));
    texts->addWidget(title);
    texts->addWidget(price);
    layout->addLayout(texts, 1);
    auto* qty = new QLineEdit(InstDocumentDraft::quantityText(line.qty), row);
    qty->setObjectName(QStringLiteral("tillQty"));
    qty->setFixedWidth(70);
    qty->setAlignment(Qt::AlignCenter);
    qty->setAccessibleName(itr(m_language, QStringLiteral("qty_short")));
    qty->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Registered under the line's key so that a search match can find this field and
    // hasRefusedField() can check its text.
    m_qtyFields[key] = qty;
    layout->addLayout(FieldProblem::wrap(qty));
    auto* amount = plainLabel(QString(), row, QStringLiteral("lineAmount"));
    amount->setMinimumWidth(110);
    layout->addWidget(amount);
    auto* remove = new QPushButton(QStringLiteral("✕"), row);
    remove->setObjectName(QStringLiteral("removeLine"));
    remove->setAccessibleName(itr(m_language, QStringLiteral("delete")));
    LedgioTheme::setSheet(remove, QStringLiteral("color: @dangerText;"));
    remove->setFixedWidth(40);
    layout->addWidget(remove);
    // Writes the price and amount from the line as it stands in m_doc; it runs once when the row
    // is built and again after an accepted quantity. Exceeding the stock turns the price text to
    // the danger colour and adds a note, but the save button does not look at it.
    auto show = [this, index, price, amount] {
        const InstDocLine& now = m_doc.lines[std::size_t(index)];
        const bool over = InstDocumentDraft::overStock(now, m_products);
        price->setText(isolatedLtr(shownMoney(now.unitPrice, m_currency))
                       + (over ? QStringLiteral("  ·  ") + itr(m_language, QStringLiteral("exceeds_stock")) : QString()));
        LedgioTheme::setSheet(price, over ? QStringLiteral("color: @dangerText;") : QStringLiteral("color: grey;"));
        amount->setText(isolatedLtr(shownMoney(now.amount(), m_currency)));
    };
    show();
    // textEdited fires for the user's typing and not for setText(), so filling the field from code
    // does not come back through here. If the line stands at 2 and the new text is refused, the
    // line stays at 2, the problem appears under the field and the save button goes off.
    connect(qty, &QLineEdit::textEdited, this, [this, index, show, qty](const QString& text) {
        if (std::size_t(index) >= m_doc.lines.size())
            return;
        // A refused quantity keeps the line as it was and holds the save
        // back until it is mended.
        const TypedNumber typed = readTypedNumber(text, NumberField::NonNegative);
        FieldProblem::show(qty, numberProblemText(typed.problem, m_language));
        if (typed.value) {
            m_doc.lines[std::size_t(index)].qty = *typed.value;
            show();
            refreshTotals();
        }
        updateSaveButton();
    });
    connect(remove, &QPushButton::clicked, this, [this, index] { removeLine(index); });
    return row;
}

// Redraws all rows from m_doc instead of patching them, because row handlers hold line positions:
// with three lines, removing the first moves the last from index 2 to 1. Call it after adding,
// replacing or removing a line. A refused quantity still being typed is lost, as new fields start
// from the stored quantity.
void InstDocumentEditor::refreshLines()
{
    emptyLayout(m_lines);
    // Has to be emptied before the rows are made, since tillRow() fills it again. Entries left
    // over from removed lines would still be consulted by hasRefusedField().
    m_qtyFields.clear();
    QWidget* holder = m_lines->parentWidget();
    if (m_doc.lines.empty()) {
        auto* empty = plainLabel(isSimpleSale() ? QStringLiteral("🧾\n") + itr(m_language, QStringLiteral("pos_empty_hint"))
                                                : itr(m_language, QStringLiteral("no_lines")),
                                 holder, QStringLiteral("noLines"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: grey;"));
        m_lines->addWidget(empty);
    }
    for (int i = 0; i < int(m_doc.lines.size()); ++i) {
        QWidget* row = isSimpleSale() ? tillRow(i) : lineRow(i);
        row->setParent(holder);
        m_lines->addWidget(row);
    }
    refreshTotals();
    updateSaveButton();
    orderTabs();
}

// Lists the widgets in reading order, then links each focusable one to the one before it. New rows
// and matches join the end of Qt's focus chain by default, so this runs again whenever either set
// is rebuilt.
void InstDocumentEditor::orderTabs()
{
    // Rows and matches are made after the fields under them: Tab is led
    // through the page in its reading order instead of the making order.
    QList<QWidget*> chain{m_client, m_phone, m_project, m_contract, m_issueTile, m_dueTile};
    if (isSimpleSale()) {
        chain << m_search;
        for (QPushButton* match : matchButtons())
            chain << match;
    } else {
        for (QPushButton* button : m_lineButtons)
            chain << button;
    }
    for (int i = 0; i < m_lines->count(); ++i) {
        QWidget* row = m_lines->itemAt(i)->widget();
        if (!row)
            continue;
        // A formal row is a focusable button and comes before its own remove button. A till row is
        // a plain widget without focus, so the loop below drops it and goes straight to its
        // quantity field.
        chain << row;
        for (QWidget* inner : row->findChildren<QWidget*>())
            chain << inner;
    }
    chain << m_tax << m_notes;
    QWidget* previous = nullptr;
    for (QWidget* next : chain) {
        if (!next || next->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
}

// Gives the totals as shown, one "label|figure" text per row with direction marks taken out.
// QGridLayout does not lower its row count when items are removed, so positions may be empty and
// are checked before use.
QStringList InstDocumentEditor::totalsTexts() const
{
    QStringList rows;
    auto* grid = static_cast<QGridLayout*>(m_totals->layout());
    for (int r = 0; r < grid->rowCount(); ++r) {
        auto* label = grid->itemAtPosition(r, 0) ? qobject_cast<QLabel*>(grid->itemAtPosition(r, 0)->widget()) : nullptr;
        auto* value = grid->itemAtPosition(r, 1) ? qobject_cast<QLabel*>(grid->itemAtPosition(r, 1)->widget()) : nullptr;
        if (label && value)
            rows << withoutBidiControls(label->text()) + QLatin1Char('|') + withoutBidiControls(value->text());
    }
    return rows;
}

// Recomputes the card from m_doc and the typed rate. Rows are cleared and added anew, since a
// simple sale has one row and the formal form three.
void InstDocumentEditor::refreshTotals()
{
    auto* grid = static_cast<QGridLayout*>(m_totals->layout());
    emptyLayout(grid);
    int row = 0;
    auto add = [&](const QString& label, double amount, bool strong) {
        auto* name = plainLabel(label, m_totals);
        auto* figure = plainLabel(isolatedLtr(shownMoney(amount, m_currency)), m_totals);
        figure->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        if (strong) {
            for (QLabel* label_ : {name, figure}) {
                QFont bold = label_->font();
                bold.setBold(true);
                label_->setFont(bold);
                LedgioTheme::setSheet(label_, QStringLiteral("color: @primary;"));
            }
        }
        grid->addWidget(name, row, 0);
        grid->addWidget(figure, row, 1);
        ++row;
    };
    const double subtotal = m_doc.subtotal();
    if (isSimpleSale()) {
        add(itr(m_language, QStringLiteral("grand_total")), subtotal, true);
        return;
    }
    // Works on a copy, so typing a rate does not alter m_doc before a save. With 20 in m_doc and 7
    // typed, the copy uses 7 while m_doc keeps 20; if the typed text gives no rate, both the label
    // and the figures fall back to 20.
    InstDocument shown = m_doc;
    shown.taxRate = InstDocumentDraft::typedRate(m_tax->text()).value_or(m_doc.taxRate);
    const InstDocument::Figures figures = shown.figures();
    add(itr(m_language, QStringLiteral("subtotal")), figures.subtotal, false);
    add(itr(m_language, QStringLiteral("tax_amount")) + QLatin1Char(' ')
            + isolatedLtr(QStringLiteral("(") + InstDocumentDraft::quantityText(shown.taxRate) + QStringLiteral("%)")),
        figures.tax, false);
    add(itr(m_language, QStringLiteral("grand_total")), figures.total, true);
}

// The match card exists only in a simple sale; in the formal form the list is empty.
QList<QPushButton*> InstDocumentEditor::matchButtons() const
{
    return m_matches ? m_matches->findChildren<QPushButton*>(QStringLiteral("matchRow")) : QList<QPushButton*>{};
}

void InstDocumentEditor::refreshMatches()
{
    if (!m_matches)
        return;
    auto* layout = m_matches->layout();
    emptyLayout(layout);
    const QString search = m_search->text().trimmed();
    // The card is shown and hidden with the search text, so an empty search leaves no blank box
    // between the search field and the lines.
    m_matches->setVisible(!search.isEmpty());
    if (search.isEmpty())
        return;
    const auto found = InstDocumentDraft::matches(m_products, search, 4);
    if (found.empty()) {
        auto* none = plainLabel(itr(m_language, QStringLiteral("no_products")), m_matches);
        none->setStyleSheet(QStringLiteral("color: grey;"));
        layout->addWidget(none);
    }
    for (const InstProduct& product : found) {
        auto* button = new QPushButton(m_matches);
        button->setObjectName(QStringLiteral("matchRow"));
        button->setFlat(true);
        button->setMinimumHeight(44);
        // A product with no stock stays in the list and can still be chosen; it is only drawn in
        // the danger colour.
        const bool none = product.qty <= 0;
        button->setText(QStringLiteral("📦  ") + QString::fromStdString(product.name) + QStringLiteral("   ")
                        + isolatedLtr(shownMoney(product.sellPrice, m_currency)) + QStringLiteral("  ·  ")
                        + itr(m_language, QStringLiteral("available")) + QStringLiteral(": ")
                        + isolatedLtr(InstDocumentDraft::quantityText(product.qty)) + QStringLiteral("   +"));
        if (none)
            LedgioTheme::setSheet(button, QStringLiteral("color: @dangerText; text-align: start;"));
        // The click comes after this method has returned and its result list is gone, so the
        // handler keeps its own copy of the product.
        const InstProduct chosen = product;
        connect(button, &QPushButton::clicked, this, [this, chosen] {
            const std::size_t at = InstDocumentDraft::addOneOf(m_doc, chosen);
            const QString key = QString::fromStdString(chosen.id);
            const bool had = qtyField(key) != nullptr;
            if (had) {
                qtyField(key)->setText(InstDocumentDraft::quantityText(m_doc.lines[at].qty));
                refreshTotals();
            }
            // The search is cleared and the keyboard leaves the page.
            m_search->clear();
            if (!had)
                refreshLines();
            if (QWidget* focused = focusWidget())
                focused->clearFocus();
        });
        layout->addWidget(button);
    }
    orderTabs();
}

void InstDocumentEditor::message(const QString& key, QRgb colour)
{
    SnackBar bar;
    bar.message = itr(m_language, key);
    // Zero means no colour was asked for and leaves the bar as the default.
    if (colour)
        bar = SnackBar::coloured(bar.message, colour);
    showAppSnack(this, bar);
}

QCoro::Task<> InstDocumentEditor::loadRefs()
{
    QPointer<InstDocumentEditor> self(this);
    DocumentsStoreLists lists({kContractsKey, kOrgInfoKey});
    const bool read = co_await lists.read();
    // Starts as a successful empty result, so a business without stock passes the ok() tests below
    // and shows no read failure.
    ServiceOutcome<std::vector<InstProduct>> products = ServiceOutcome<std::vector<InstProduct>>::done({});
    if (m_hasStock)
        products = co_await InstInventoryService::instance().active();
    if (!self)
        co_return;
    if (!products.ok())
        message(QStringLiteral("products_read_failed"), SnackBar::kFailure);
    if (read) {
        if (!lists.unreadableKeys().contains(kContractsKey))
            m_contracts.assign(lists.list(kContractsKey).begin(), lists.list(kContractsKey).end());
        // The default applies to a new document whose rate is still blank. A rate typed while the
        // lists were loading, or the stored rate of an existing document, is left alone, and so is
        // the field when the organisation record could not be read.
        if (!m_existing && m_tax->text().trimmed().isEmpty() && !lists.unreadableKeys().contains(kOrgInfoKey)) {
            if (const auto rate = InstDocumentDraft::defaultTaxRate(lists.map(kOrgInfoKey))) {
                // The organisation's own rate is no input of the user's.
                const bool untouched = formState() == m_cleanState;
                m_doc.taxRate = *rate;
                m_tax->setText(InstDocumentDraft::fieldText(*rate));
                if (untouched)
                    m_cleanState = formState();
            }
        }
    }
    // A store that could not be read leaves the products as they were.
    if (products.ok())
        m_products = std::move(*products.value);
    if (!m_contracts.empty() && !isSimpleSale()) {
        m_contract->clear();
        m_contract->addItem(itr(m_language, QStringLiteral("none")), QString());
        for (const Record& contract : m_contracts) {
            // Falls back from title to client to id, so that an unnamed contract can still be told
            // apart. Only the first line is shown: "Roof\nphase 2" appears as "Roof".
            QString label = textOfMember(contract, "title");
            if (label.isEmpty())
                label = textOfMember(contract, "client");
            if (label.isEmpty())
                label = textOfMember(contract, "id");
            m_contract->addItem(label.section(QLatin1Char('\n'), 0, 0), textOfMember(contract, "id"));
        }
        // A linked contract missing from the list gives index -1, which leaves the box without a
        // choice while m_doc keeps the id.
        m_contract->setCurrentIndex(m_doc.contractId ? m_contract->findData(QString::fromStdString(*m_doc.contractId)) : 0);
        // activated fires on the user's choice and not on setCurrentIndex(), so preselecting the
        // contract above writes nothing. The "none" entry carries an empty id, which clears the
        // link.
        connect(m_contract, &QComboBox::activated, this, [this](int index) {
            const QString id = m_contract->itemData(index).toString();
            if (id.isEmpty())
                m_doc.contractId.reset();
            else
                m_doc.contractId = id.toStdString();
        });
        m_contract->show();
        if (auto* row = findChild<QWidget*>(QStringLiteral("contractRow")))
            row->show();
    }
    m_refsLoaded = true;
    // Till rows were first drawn without products; drawing them again lets the stock warning be
    // judged against the loaded list.
    refreshLines();
    Q_EMIT refsReady();
}

// The new line reaches m_doc only through the sheet's callback, so closing the sheet without
// confirming changes nothing. The callback goes through a QPointer, as it may run after the page
// is gone.
void InstDocumentEditor::addServiceLine()
{
    QPointer<InstDocumentEditor> self(this);
    showAdaptiveSheet(this, [self, this](QWidget* sheet) -> QWidget* {
        auto* lineSheet = new InstLineSheet(m_language, m_currency, std::nullopt, m_products,
                                            [self](InstDocLine line) {
                                                if (!self)
                                                    return;
                                                self->m_doc.lines.push_back(std::move(line));
                                                self->refreshLines();
                                            },
                                            sheet);
        lineSheet->checkTotals(m_doc, std::nullopt);
        return lineSheet;
    });
}

// The sheet works on a copy of the line, which replaces the one in m_doc on confirmation. The
// index is checked again at that point, because the document may have fewer lines than when the
// sheet opened; the edit is then dropped.
void InstDocumentEditor::editLine(int index)
{
    if (index < 0 || std::size_t(index) >= m_doc.lines.size())
        return;
    QPointer<InstDocumentEditor> self(this);
    const InstDocLine line = m_doc.lines[std::size_t(index)];
    showAdaptiveSheet(this, [self, this, line, index](QWidget* sheet) -> QWidget* {
        auto* lineSheet = new InstLineSheet(m_language, m_currency, line, m_products,
                                            [self, index](InstDocLine edited) {
                                                if (!self || std::size_t(index) >= self->m_doc.lines.size())
                                                    return;
                                                self->m_doc.lines[std::size_t(index)] = std::move(edited);
                                                self->refreshLines();
                                            },
                                            sheet);
        lineSheet->checkTotals(m_doc, std::size_t(index));
        return lineSheet;
    });
}

void InstDocumentEditor::removeLine(int index)
{
    // The negative test comes first, because casting -1 to size_t gives a huge number.
    if (index < 0 || std::size_t(index) >= m_doc.lines.size())
        return;
    m_doc.lines.erase(m_doc.lines.begin() + index);
    refreshLines();
}

void InstDocumentEditor::openProductPicker()
{
    if (m_products.empty()) {
        message(QStringLiteral("no_products"));
        return;
    }
    QPointer<InstDocumentEditor> self(this);
    showAdaptiveSheet(this, [self, this](QWidget* sheet) -> QWidget* {
        return new InstProductPicker(m_language, m_currency, m_products,
                                     [self](InstProductPicker::Selection chosen) {
                                         if (!self)
                                             return;
                                         // The picker returns ids and quantities, and the products
                                         // are looked up again in m_products; an id that is not
                                         // there adds nothing. Each match becomes a new line, even
                                         // if the document already has a line for that product.
                                         for (const auto& [id, qty] : chosen) {
                                             for (const auto& product : self->m_products) {
                                                 if (product.id == id)
                                                     self->m_doc.lines.push_back(InstDocumentDraft::productLine(product, qty));
                                             }
                                         }
                                         self->refreshLines();
                                     },
                                     sheet);
    });
}

// Takes a calendar day in local time, the counterpart of pickDate(), which turns the stored moment
// back to local time before showing it. Only the tiles need redrawing, as the totals do not depend
// on dates.
void InstDocumentEditor::setDate(bool due, int year, int month, int day)
{
    const std::string iso = DateTime::fromLocalParts(year, month, day).toIso();
    if (due)
        m_doc.dueDate = iso;
    else
        m_doc.issueDate = iso;
    refreshDates();
}

void InstDocumentEditor::pickDate(bool due)
{
    // Today is the fallback for a missing due date and for a stored text that does not parse.
    QDate shown = QDate::currentDate();
    const std::optional<std::string> stored = due ? m_doc.dueDate : std::optional<std::string>(m_doc.issueDate);
    if (stored) {
        if (const auto when = DateTime::parse(*stored)) {
            // The first ten characters are the day: "2024-05-07T10:00" gives "2024-05-07". Going
            // to local time first matters near midnight, when the local day may differ from the
            // one in the stored text.
            const std::string iso = when->toLocal().toIso();
            const QDate date = QDate::fromString(QString::fromStdString(iso.substr(0, 10)), Qt::ISODate);
            if (date.isValid())
                shown = date;
        }
    }
    const QDate first(2020, 1, 1);
    const QDate last(2100, 1, 1);
    // The starting day must lie within the range the calendar accepts: a stored 2019-12-31 opens
    // at 2020-01-01.
    shown = std::clamp(shown, first, last);
    QPointer<InstDocumentEditor> self(this);
    // The lambda has no captures on purpose: coroutine parameters are copied into its frame and
    // outlive the wait for the sheet, while captures would vanish with the temporary lambda at the
    // end of this statement.
    [](QPointer<InstDocumentEditor> self, QDate shown, QDate first, QDate last, bool due) -> QCoro::Task<> {
        const QString language = self->m_language;
        const auto picked = co_await showAdaptiveSheet<QDate>(self, [=](QWidget* sheet) -> QWidget* {
            auto* calendar = new QCalendarWidget(sheet);
            setCalendarLanguage(calendar, language);
            calendar->setObjectName(QStringLiteral("datePicker"));
            calendar->setDateRange(first, last);
            calendar->setSelectedDate(shown);
            calendar->setMinimumSize(360, 280);
            QObject::connect(calendar, &QCalendarWidget::activated, calendar,
                             [calendar](QDate date) { Navigator::closeRoute(calendar, date); });
            QObject::connect(calendar, &QCalendarWidget::clicked, calendar,
                             [calendar](QDate date) { Navigator::closeRoute(calendar, date); });
            return calendar;
        });
        // Dismissing the sheet gives no date, and the document then keeps the one it had.
        if (self && picked && picked->isValid())
            self->setDate(due, picked->year(), picked->month(), picked->day());
    }(self, shown, first, last, due);
}

// Checks the form, writes a working copy and then takes over what was stored. It sets no busy flag
// itself: save() and printSaved() raise theirs before calling it. If the page closes during the
// write, the result still says whether the write succeeded, so callers must test their own pointer
// before touching the page.
QCoro::Task<bool> InstDocumentEditor::store()
{
    QPointer<InstDocumentEditor> self(this);
    if (const auto problem = InstDocumentDraft::saveProblem(m_doc, m_client->text(), isSimpleSale())) {
        message(*problem);
        co_return false;
    }
    // Field texts go into a copy, so a failed write leaves m_doc without them and the form still
    // counts as unsaved.
    InstDocument working = m_doc;
    working.clientName = m_client->text().trimmed().toStdString();
    working.notes = m_notes->toPlainText().trimmed().toStdString();
    if (!isSimpleSale()) {
        working.clientPhone = m_phone->text().trimmed().toStdString();
        working.projectName = m_project->text().trimmed().toStdString();
        working.taxRate = InstDocumentDraft::typedRate(m_tax->text()).value_or(m_doc.taxRate);
    } else if (!m_existing) {
        // A simple sale shows no tax: a new one is stored as shown.
        working.taxRate = 0;
    }
    // Only a simple sale without a serial is numbered here, so saving it again keeps its number.
    // Formal documents get theirs on the way to printing, in printSaved().
    if (isSimpleSale() && QString::fromStdString(working.serial).trimmed().isEmpty()) {
        const ServiceOutcome<InstDocsChange> numbered = co_await InstDocsService::instance().assignSerial(working);
        if (!numbered.ok()) {
            if (self)
                message(numbered.failure == ServiceFailure::Unreadable ? QStringLiteral("not_saved")
                                                                       : QStringLiteral("save_failed"),
                        SnackBar::kFailure);
            co_return false;
        }
        working.serial = numbered.value->serial;
    }
    const auto actor = InstDocumentDraft::actorOf(m_existing, m_state.role() == UserRole::Owner, m_state.currentUserName());
    const ServiceOutcome<InstDocsChange> written = co_await InstDocsService::instance().upsert(working, actor);
    if (!self)
        co_return written.ok();
    if (!written.ok()) {
        // A serial already given stays with the page, so it is not taken twice.
        m_doc.serial = working.serial;
        message(written.failure == ServiceFailure::Unreadable ? QStringLiteral("not_saved") : QStringLiteral("save_failed"),
                SnackBar::kFailure);
        co_return false;
    }
    // Takes the document the service hands back, or else the one that was sent. The snapshot is
    // renewed after this, since formState() builds on m_doc.
    m_doc = written.value->document.value_or(working);
    m_saved = true;
    m_cleanState = formState();
    m_printButton->setEnabled(true);
    co_return true;
}

// Says whether a field holds text that cannot be stored. A blank rate is allowed, and a simple
// sale ignores its hidden tax field. The quantity loop matters to till rows alone, as formal rows
// register no fields.
bool InstDocumentEditor::hasRefusedField() const
{
    if (!isSimpleSale() && !m_tax->text().trimmed().isEmpty() && !InstDocumentDraft::typedRate(m_tax->text()))
        return true;
    for (const auto& [key, field] : m_qtyFields) {
        if (field && !readTypedNumber(field->text(), NumberField::NonNegative).value)
            return true;
    }
    return false;
}

// The one place that decides whether saving is open. Call it after changing either busy flag or a
// field that can be refused.
void InstDocumentEditor::updateSaveButton()
{
    m_saveButton->setEnabled(!m_saving && !m_printing && !hasRefusedField());
}

QCoro::Task<bool> InstDocumentEditor::save()
{
    // Repeats the button's conditions for calls that do not come through the button. Such a
    // refusal returns false without emitting saveEnded.
    if (m_saving || m_printing || hasRefusedField())
        co_return false;
    QPointer<InstDocumentEditor> self(this);
    // Raised before the first wait, so a second press finds it set. Both buttons go off as well,
    // because printing stores the page too and must not overlap with a save.
    m_saving = true;
    m_saveButton->setEnabled(false);
    m_printButton->setEnabled(false);
    const bool ok = co_await store();
    if (!self)
        co_return ok;
    m_saving = false;
    updateSaveButton();
    // A first save that fails leaves printing off; after an earlier success it comes back on even
    // if this one failed.
    m_printButton->setEnabled(m_saved);
    if (ok)
        message(QStringLiteral("saved"), LedgioTheme::rgb(ColourRole::Primary));
    Q_EMIT saveEnded(ok);
    co_return ok;
}

// Runs in a fixed order: fetch the header, store the page, make sure there is a numbered document,
// then print it. Each step that yields nothing ends the run, and m_printing holds off saves until
// the end.
QCoro::Task<> InstDocumentEditor::printSaved()
{
    if (m_saving || m_printing || !m_saved)
        co_return;
    QPointer<InstDocumentEditor> self(this);
    m_printing = true;
    m_saveButton->setEnabled(false);
    m_printButton->setEnabled(false);
    // Its destructor lowers the flag, restores the buttons and emits printEnded on whichever
    // co_return ends the run, so new exits need no cleanup of their own. The pointer covers a page
    // closed meanwhile. A call turned away at the top comes before this object and emits nothing.
    struct Done
    {
        QPointer<InstDocumentEditor> editor;
        ~Done()
        {
            if (!editor)
                return;
            editor->m_printing = false;
            editor->updateSaveButton();
            editor->m_printButton->setEnabled(editor->m_saved);
            Q_EMIT editor->printEnded();
        }
    } done{self};

    // The header is fetched before anything is written, so a run that ends here for want of one
    // has not stored the page.
    const std::optional<Record> header = co_await printableHeader(this, m_language);
    if (!self || !header)
        co_return;
    // What is printed is what is stored: the page is saved first.
    if (!co_await store() || !self)
        co_return;
    // Starts from m_doc as store() left it, so the number goes to the saved content and not to an
    // earlier state of the page.
    const std::optional<InstDocument> numbered = co_await numberedDocument(this, m_doc, m_language);
    if (!self || !numbered)
        co_return;
    m_doc = *numbered;
    // The serial it was given is stored with it: nothing is left to ask about.
    m_cleanState = formState();
    co_await printOrShareDocument(this, m_doc, *header, m_state.currentUserName(), m_currency, m_language);
}

}  // namespace ledgio
