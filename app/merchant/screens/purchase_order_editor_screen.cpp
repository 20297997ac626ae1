/*
 * Lets the user put together or change one supplier order, as a page over a PurchaseOrderEditor
 * that holds the order itself. Input goes from the widgets to the editor; the editor's signals
 * come back to refreshLines() and refreshResults(), which redraw from its data. Rows are kept in
 * m_rows by product name, so handlers hold the name and look the position up when they run. Sheets
 * and dialogs are coroutines that check a QPointer to the page after waiting. saveOrder() hands
 * over the texts in the fields and, on success, runs m_onSaved and closes the page.
 */
#include "merchant/screens/purchase_order_editor_screen.h"
#include "core/record_lists.h"
#include "kit/keyboard_habits.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "kit/desktop_layout.h"
#include "kit/fitting_scroll_area.h"
#include "merchant/inventory_item.h"
#include "merchant/product_results_model.h"
#include "core/app_state.h"
#include "kit/desktop_vertical_toolbar.h"
#include "merchant/screens/line_editor_kit.h"
#include "merchant/screens/product_form_sheet.h"
#include "merchant/merchant_lists.h"
#include "core/date_time.h"
#include "core/detached.h"
#include "kit/glyph_icon.h"
#include "kit/choice_chips.h"
#include "core/number_text.h"
#include "kit/snack.h"
#include "kit/elided_label.h"
#include "kit/field_problem.h"
#include "kit/number_fields.h"
#include "kit/press_and_hold.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/select_all_on_focus.h"
#include "kit/unsaved_input.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ledgio {

namespace {

// Shared by the order rows and both sheets, so number fields behave alike on this page: the text
// is selected on focus and the label serves as accessible name and tooltip. It checks nothing
// itself; callers connect or watch the field.
QLineEdit* numberField(const QString& text, const QString& label, const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(name));
    field->setAccessibleName(label);
    field->setToolTip(label);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    SelectAllOnFocus::install(field);
    return field;
}

using Kit = LineEditorKit;

// The one spelling of a price inside a field. A price put back after a refusal therefore looks the
// same as when the row was built.
QString priceText(double price)
{
    return formatAmount(price, 2);
}

}  // namespace

// The lists are taken by reference and passed on to the editor, so they must outlive this page.
// The widgets are built first, then filled from the editor, then connected, and the watch for
// unsaved input comes last.
PurchaseOrderEditorScreen::PurchaseOrderEditorScreen(AppState& state, RecordList& inventory, RecordList& suppliers,
                                                     RecordList& orders, std::optional<std::size_t> editIndex,
                                                     std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_inventory(inventory),
      m_onSaved(std::move(onSaved)),
      m_language(state.language()),
      m_currency(state.currency())
{
    setObjectName(QStringLiteral("purchaseOrderEditor"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    // The editor has to exist before the widgets below: title() asks it whether an order is being
    // edited, and the note field and supplier choice take their opening values from it.
    m_editor = new PurchaseOrderEditor(inventory, suppliers, orders, editIndex, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Closing asks first when the order holds changes not saved.
    m_title = new PageTitleBar(
            title(), [this] { detached(Navigator::dismissRoute(this)); },
            LedgioLocalizations::t(m_language, QStringLiteral("close")), this);
    outer->addWidget(m_title);
    auto* frame = new QWidget(this);
    m_frameLayout = new QHBoxLayout(frame);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->setSpacing(0);
    outer->addWidget(frame, 1);

    auto* body = new QWidget(frame);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    // Supplier and payment.
    auto* firstRow = new QHBoxLayout;
    auto* supplierLabel = plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("select_supplier")), body);
    m_supplier = new QComboBox(body);
    m_supplier->setObjectName(QStringLiteral("supplierChoice"));
    m_supplier->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("select_supplier")));
    m_supplier->setMinimumWidth(200);
    supplierLabel->setBuddy(m_supplier);
    // Cash or credit: one single choice, the chosen one filled.
    auto* payment = ChoiceChips::group(body);
    m_cash = ChoiceChips::make(LedgioLocalizations::t(m_language, QStringLiteral("on_cash")),
                               LedgioTheme::colour(ColourRole::SuccessText), payment, body);
    m_cash->setObjectName(QStringLiteral("cashChip"));
    m_credit = ChoiceChips::make(LedgioLocalizations::t(m_language, QStringLiteral("on_credit")),
                                 LedgioTheme::colour(ColourRole::DangerText), payment, body);
    m_credit->setObjectName(QStringLiteral("creditChip"));
    firstRow->addWidget(supplierLabel);
    firstRow->addWidget(m_supplier, 1);
    firstRow->addSpacing(12);
    firstRow->addWidget(m_cash);
    firstRow->addWidget(m_credit);
    column->addLayout(firstRow);

    // Search, results and the not-in-stock notice.
    m_search = Kit::searchField(LedgioLocalizations::t(m_language, QStringLiteral("search_product")), m_language, body);
    column->addWidget(m_search);
    // The model is given the "buyPrice" key because a purchase is made at the buying price, not at
    // one of the sale prices.
    m_resultsModel = new ProductResultsModel(inventory, "buyPrice", QStringLiteral("buy_price"), this);
    m_results = Kit::resultsList(m_resultsModel, LedgioLocalizations::t(m_language, QStringLiteral("search_product")),
                                 220, body);
    column->addWidget(m_results);
    m_notice = new QWidget(body);
    m_notice->setObjectName(QStringLiteral("notInInventoryNotice"));
    auto* noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(8, 4, 8, 4);
    auto* noticeText =
            plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("item_not_in_inventory")), m_notice);
    noticeText->setWordWrap(true);
    noticeRow->addWidget(noticeText, 1);
    auto* addItem = new QPushButton(
            QStringLiteral("+ ") + LedgioLocalizations::t(m_language, QStringLiteral("add_item")), m_notice);
    addItem->setObjectName(QStringLiteral("addItemButton"));
    noticeRow->addWidget(addItem);
    LedgioTheme::setSheet(m_notice, QStringLiteral("QWidget#notInInventoryNotice { background: @warningTint; border-radius: 8px; }"));
    // Hidden until refreshResults() finds a search text that matches no product.
    m_notice->hide();
    column->addWidget(m_notice);

    // The lines.
    m_linesStack = new QStackedWidget(body);
    // This is page 0 of the stack and the filled page below is page 1. refreshLines() switches by
    // these numbers, so the order of the two addWidget calls matters.
    m_linesStack->addWidget(Kit::emptyPage(QStringLiteral("🛍"),
                                           LedgioLocalizations::t(m_language, QStringLiteral("no_items_in_order")),
                                           QStringLiteral("noItemsHint"), m_linesStack));

    auto* filled = new QWidget(m_linesStack);
    auto* filledColumn = new QVBoxLayout(filled);
    filledColumn->setContentsMargins(0, 0, 0, 0);
    // The widths 3, 2, 2 and 1 are the stretches that refreshLines() gives the cells of a row.
    // Change both together, or the headings no longer stand over their columns.
    filledColumn->addWidget(Kit::headings({{LedgioLocalizations::t(m_language, QStringLiteral("product")), 3},
                                           {LedgioLocalizations::t(m_language, QStringLiteral("buy_price")), 2},
                                           {LedgioLocalizations::t(m_language, QStringLiteral("quantity")), 2},
                                           {LedgioLocalizations::t(m_language, QStringLiteral("total")), 1}},
                                          true, 0, filled));
    filledColumn->addWidget(
            Kit::rowsArea(m_rowsLayout, LedgioLocalizations::t(m_language, QStringLiteral("items_in_order")), filled), 1);
    // The note is read from the editor once, here, and goes back to it in saveOrder(). Between the
    // two, the field alone holds what was typed.
    m_note = new QLineEdit(m_editor->openingNote(), filled);
    m_note->setObjectName(QStringLiteral("noteInput"));
    m_note->setPlaceholderText(LedgioLocalizations::t(m_language, QStringLiteral("note")));
    m_note->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("note")));
    filledColumn->addWidget(m_note);
    auto* totalRow = new QHBoxLayout;
    m_totalLabel = boldPlainLabel(QString(), filled);
    m_totalLabel->setObjectName(QStringLiteral("orderTotal"));
    totalRow->addWidget(m_totalLabel, 1);
    auto* save = new QPushButton(LedgioLocalizations::t(m_language, QStringLiteral("save")), filled);
    save->setObjectName(QStringLiteral("saveOrderButton"));
    LedgioTheme::setSheet(save, QStringLiteral("QPushButton { background: @primary; color: white; padding: 8px 20px; border-radius: 8px; }"));
    totalRow->addWidget(save);
    filledColumn->addLayout(totalRow);
    m_linesStack->addWidget(filled);
    column->addWidget(m_linesStack, 1);
    m_frameLayout->addWidget(body, 1);

    refreshSupplierChoice();
    // `activated` comes from a choice by the user and not from setCurrentIndex(), so filling the
    // list in refreshSupplierChoice() does not write a supplier back to the editor.
    connect(m_supplier, &QComboBox::activated, this, [this](int index) {
        // The item's data is the plain name; its shown text went through isolatedText() and must
        // not end up in the order.
        m_editor->setSupplierName(m_supplier->itemData(index).toString());
    });
    // Both chips are set from the editor's answer and not from the click, so they show what the
    // order holds. The handlers therefore set the editor first and call this second.
    auto showCredit = [this] {
        m_cash->setChecked(!m_editor->onCredit());
        m_credit->setChecked(m_editor->onCredit());
    };
    connect(m_cash, &QAbstractButton::clicked, this, [this, showCredit] {
        m_editor->setOnCredit(false);
        showCredit();
    });
    connect(m_credit, &QAbstractButton::clicked, this, [this, showCredit] {
        m_editor->setOnCredit(true);
        showCredit();
    });
    showCredit();
    // Typing goes to the editor, whose queryChanged leads back to refreshResults(). That method
    // blocks the field's signals when it writes the text, which keeps this from going round in a
    // circle.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_editor->setQuery(text); });
    connect(m_editor, &PurchaseOrderEditor::queryChanged, this, [this] {
        refreshResults();
        refreshLines();
    });
    connect(m_editor, &PurchaseOrderEditor::changed, this, &PurchaseOrderEditorScreen::refreshLines);
    // The list hands over a product's position in the inventory, not a row of the results. The
    // sheet runs detached, as a slot can't wait for it.
    Kit::onProductChosen(m_results, this, [this](std::size_t product) { detached(showAddSheet(product)); });
    KeyboardHabits::leadToResults(m_search, m_results);
    // The search text that found nothing becomes the suggested name of the new product.
    connect(addItem, &QPushButton::clicked, this, [this] { detached(showAddToInventorySheet(m_editor->query())); });
    connect(save, &QPushButton::clicked, this, &PurchaseOrderEditorScreen::saveOrder);
    setTabOrder(m_supplier, m_cash);
    setTabOrder(m_cash, m_credit);
    setTabOrder(m_credit, m_search);
    // The first fill: it makes the rows of an order being edited, picks the empty or the filled
    // page, writes the total and adds the toolbar if there are lines.
    refreshLines();
    m_search->setProperty("notInput", true);
    // Lines can change without typing, by the stepper or by removal, so the editor is asked about
    // them beside the watched fields. It is a child of this page and is captured as a plain
    // pointer.
    PurchaseOrderEditor* editor = m_editor;
    UnsavedInput::watchFields(this, UnsavedInput::discardQuestion(m_language),
                              [editor] { return editor->linesChanged(); });
}

// Reads m_editor, so it can't be called before the editor is created.
QString PurchaseOrderEditorScreen::title() const
{
    return LedgioLocalizations::t(m_language, m_editor->editIndex() ? "edit_order" : "create_order");
}

void PurchaseOrderEditorScreen::err(const QString& message)
{
    showAppSnack(this, SnackBar::coloured(message, SnackBar::kFailure));
}

// Gives nullptr when no row carries that name, as for a product not yet in the order; callers have
// to test it.
QLineEdit* PurchaseOrderEditorScreen::qtyField(const QString& name) const
{
    const auto it = m_rows.find(toStd(name));
    return it == m_rows.end() ? nullptr : it->second.qty;
}

QLineEdit* PurchaseOrderEditorScreen::priceField(const QString& name) const
{
    const auto it = m_rows.find(toStd(name));
    return it == m_rows.end() ? nullptr : it->second.price;
}

// Rebuilds the whole choice and then selects the order's supplier. The first entry, "no supplier",
// carries an empty name as its data.
void PurchaseOrderEditorScreen::refreshSupplierChoice()
{
    m_supplier->clear();
    m_supplier->addItem(LedgioLocalizations::t(m_language, QStringLiteral("no_supplier")), QString());
    // An order without a supplier starts as known, since the first entry already stands for it;
    // otherwise an extra blank entry would be added at the end.
    bool known = m_editor->supplierName().isEmpty();
    for (const Record& supplier : m_editor->suppliers()) {
        const QString name = toQString(textOf(supplier, "name"));
        m_supplier->addItem(isolatedText(name), name);
        known = known || name == m_editor->supplierName();
    }
    // A stored name that no supplier has any more stays a choice, so that
    // the order keeps it unless the user picks another.
    if (!known)
        m_supplier->addItem(isolatedText(m_editor->supplierName()), m_editor->supplierName());
    // findData() gives -1 when nothing matches; the clamp turns that into 0, the "no supplier"
    // entry, so that the box is not left without a choice.
    m_supplier->setCurrentIndex(std::max(0, m_supplier->findData(m_editor->supplierName())));
}

// Keeps the toolbar in step with the order: it exists while there are lines and is taken away when
// the last one goes. refreshLines() calls this each time it runs.
void PurchaseOrderEditorScreen::buildToolbar()
{
    const bool wanted = !m_editor->lines().empty();
    // Nothing to do when the toolbar is already as wanted. Without this test each refresh would
    // add another one.
    if (wanted == (m_toolbar != nullptr))
        return;
    if (!wanted) {
        m_frameLayout->removeWidget(m_toolbar);
        // The call can come from the toolbar's own delete action while its handler is still
        // running, so the widget is deleted later. The pointer is cleared at once, because the
        // test above reads it as "there is a toolbar".
        m_toolbar->deleteLater();
        m_toolbar = nullptr;
        return;
    }
    QPointer<PurchaseOrderEditorScreen> self(this);
    QList<DesktopToolAction> actions;
    actions.append(Kit::saveAction(LedgioLocalizations::t(m_language, QStringLiteral("save")), [self] {
        if (self)
            self->saveOrder();
    }));
    actions.append(Kit::clearAction(LedgioLocalizations::t(m_language, QStringLiteral("delete")), [self] {
        if (!self)
            return;
        // dropFields() erases the entry it is given, so the iterator moves on before the call. The
        // name passed in is the key of that entry and is gone once the call returns.
        for (auto it = self->m_rows.begin(); it != self->m_rows.end();)
            self->dropFields((it++)->first);
        self->m_editor->clear();
    }));
    m_toolbar = new DesktopVerticalToolbar(actions);
    // Position 0 puts the toolbar ahead of the body, which was added to the same layout earlier.
    // The layout follows the page's direction, so in a right-to-left language that is the right
    // edge.
    m_frameLayout->insertWidget(0, m_toolbar);
}

// Shows the outcome of the current search in the list or in the notice. With an empty query both
// are hidden; with a text exactly one of them is visible, depending on whether there are results.
void PurchaseOrderEditorScreen::refreshResults()
{
    // The texts differ when the query was set from code, as after a new product is added. While
    // the user types they agree, and leaving the field alone keeps the cursor where it is.
    if (m_search->text() != m_editor->query()) {
        const QSignalBlocker blocker(m_search);
        m_search->setText(m_editor->query());
    }
    m_resultsModel->setResults(m_editor->results(), m_currency, m_language);
    const bool searching = !m_editor->query().isEmpty();
    // The list grows with its results up to 5 rows and scrolls beyond that. With rows 40 high and
    // a frame of 1, three results give 40 * 3 + 2 = 122, and twelve give 40 * 5 + 2 = 202.
    const int shown = int(std::min<std::size_t>(m_editor->results().size(), 5));
    if (shown > 0)
        m_results->setFixedHeight(m_results->sizeHintForRow(0) * shown + 2 * m_results->frameWidth());
    m_results->setVisible(searching && !m_editor->results().empty());
    m_notice->setVisible(searching && m_editor->results().empty());
}

// Removes a row's widgets but leaves the line in the editor. An unknown name does nothing, so it
// may be called twice. `name` may refer to the key in m_rows itself, so it must not be read after
// the erase at the end.
void PurchaseOrderEditorScreen::dropFields(const std::string& name)
{
    const auto it = m_rows.find(name);
    if (it == m_rows.end())
        return;
    // Hidden at once, because deleteLater() waits for the event loop and the row would otherwise
    // stay on screen until then.
    it->second.widget->hide();
    m_rowsLayout->removeWidget(it->second.widget);
    it->second.widget->deleteLater();
    m_rows.erase(it);
}

// Runs when Enter is pressed in a quantity field. The line is found by name, as its position may
// have changed since the row was built, and nothing happens if line or row is gone.
void PurchaseOrderEditorScreen::applyQtyField(const std::string& name)
{
    const auto at = m_editor->lineOf(name);
    const auto row = m_rows.find(name);
    if (!at || row == m_rows.end())
        return;
    row->second.qty->clearFocus();
    const auto change = m_editor->applyQtyText(*at, row->second.qty->text());
    if (!change) {
        // A refused text gives way to the quantity the line still has, and then the reason is
        // shown. If 3 was in the order and the new text is refused, the field goes back to 3.
        row->second.qty->setText(QString::number(PurchaseOrderEditor::qtyOf(m_editor->lines()[*at])));
        refuse(change.problem);
    }
}

void PurchaseOrderEditorScreen::refuse(NumberProblem problem)
{
    // The stepper buttons pass the result of each change through here, accepted or not, so None
    // has to stay silent.
    if (problem != NumberProblem::None)
        err(numberProblemText(problem, m_language));
}

// The counterpart of applyQtyField() for the price, with the same lookup by name. Here the field
// is put back through priceText(), so it has the form it was built with.
void PurchaseOrderEditorScreen::applyPriceField(const std::string& name)
{
    const auto at = m_editor->lineOf(name);
    const auto row = m_rows.find(name);
    if (!at || row == m_rows.end())
        return;
    row->second.price->clearFocus();
    const auto change = m_editor->applyPriceText(*at, row->second.price->text());
    if (!change) {
        row->second.price->setText(priceText(PurchaseOrderEditor::priceOf(m_editor->lines()[*at])));
        refuse(change.problem);
    }
}

// Brings the rows in line with the editor in four steps: drop rows without a line, create missing
// rows and update the figures, put the rows in order, then set total, page and toolbar. Existing
// rows keep their widgets, so a change to one line does not take the focus from a field in
// another.
void PurchaseOrderEditorScreen::refreshLines()
{
    const RecordList& lines = m_editor->lines();
    // Rows of lines that went away lose their fields.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        // The name is copied and the iterator moved on first, since dropFields() destroys the
        // entry that holds the key.
        const std::string name = (it++)->first;
        if (!m_editor->lineOf(name))
            dropFields(name);
    }
    auto* host = m_rowsLayout->parentWidget();
    const bool rtl = m_state.isRTL();
    for (const Record& line : lines) {
        const std::string name = textOf(line, "name");
        auto found = m_rows.find(name);
        // Widgets and connections are made once per name. Later refreshes skip this block and
        // touch just the quantity, the total and the place of the row.
        if (found == m_rows.end()) {
            Row row;
            row.widget = new QWidget(host);
            auto* layout = new QHBoxLayout(row.widget);
            layout->setContentsMargins(8, 2, 8, 2);
            auto* nameCell = new QWidget(row.widget);
            auto* nameBox = new QHBoxLayout(nameCell);
            nameBox->setContentsMargins(0, 0, 0, 0);
            auto* remove = Kit::iconButton(
                QStringLiteral("✕"),
                LedgioLocalizations::fill(LedgioLocalizations::t(m_language, QStringLiteral("delete_named")),
                                          {{QStringLiteral("{name}"), toQString(name)}}),
                LedgioTheme::colour(ColourRole::Danger), nameCell);
            nameBox->addWidget(remove);
            auto* nameLabel = new ElidedLabel(isolatedText(toQString(name)), nameCell);
            nameLabel->setObjectName(QStringLiteral("lineName"));
            nameLabel->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            nameBox->addWidget(nameLabel, 1);
            // Holding the name down starts the removal too, as the cross does.
            PressAndHold::attach(nameLabel, [this, name] {
                // The position is looked up at the moment of the press. Removing the first of
                // three lines moves the others from 1 and 2 to 0 and 1, so a position kept from
                // building the row would point at the wrong line.
                if (const auto at = m_editor->lineOf(name))
                    detached(removeItem(*at));
            });
            layout->addWidget(Kit::columnCell(nameCell), 3);
            row.price = numberField(priceText(PurchaseOrderEditor::priceOf(line)),
                                    LedgioLocalizations::t(m_language, QStringLiteral("buy_price")), "linePrice",
                                    row.widget);
            layout->addWidget(Kit::columnCell(row.price), 2);
            const QString qtyLabel = LedgioLocalizations::t(m_language, QStringLiteral("quantity"));
            // The stepper builds its field through the function passed in, so the quantity gets
            // the same set-up as the price. It starts empty and is filled further down, where rows
            // old and new get their quantity.
            const auto stepper = Kit::stepper(
                [&](QWidget* cell) { return numberField(QString(), qtyLabel, "lineQty", cell); }, 72, true,
                toQString(name), m_language, row.widget);
            row.qty = stepper.field;
            auto* minus = stepper.minus;
            auto* plus = stepper.plus;
            layout->addWidget(Kit::columnCell(stepper.cell), 2);
            row.total = plainLabel(QString(), row.widget);
            layout->addWidget(Kit::columnCell(row.total), 1);

            connect(remove, &QToolButton::clicked, this, [this, name] {
                if (const auto at = m_editor->lineOf(name))
                    detached(removeItem(*at));
            });
            connect(minus, &QToolButton::clicked, this, [this, name] {
                // The step is taken from the quantity in the line, not from text in the field that
                // was not entered yet. A line of 1 asks the editor for 0, and the editor decides;
                // a refusal is shown by refuse().
                if (const auto at = m_editor->lineOf(name))
                    refuse(m_editor->applyQty(*at, PurchaseOrderEditor::qtyOf(m_editor->lines()[*at]) - 1).problem);
            });
            connect(plus, &QToolButton::clicked, this, [this, name] {
                if (const auto at = m_editor->lineOf(name))
                    refuse(m_editor->applyQty(*at, PurchaseOrderEditor::qtyOf(m_editor->lines()[*at]) + 1).problem);
            });
            // Typing alone changes nothing in the order. The text is applied on Enter, or read
            // from the field by saveOrder().
            connect(row.qty, &QLineEdit::returnPressed, this, [this, name] { applyQtyField(name); });
            connect(row.price, &QLineEdit::returnPressed, this, [this, name] { applyPriceField(name); });
            // The map stores a copy of Row, which is just pointers; the widgets belong to their Qt
            // parents. `found` must point at the new entry, as the code below uses it for both
            // cases.
            found = m_rows.emplace(name, row).first;
        }
        Row& row = found->second;
        const QString qty = QString::number(PurchaseOrderEditor::qtyOf(line));
        // Written when it differs, so a refresh that changes nothing leaves cursor and selection
        // alone. The price field is not rewritten here: applyPriceField() and the add sheet set it
        // where needed.
        if (row.qty->text() != qty) {
            row.qty->setText(qty);
            row.qty->setCursorPosition(int(qty.size()));
        }
        row.total->setText(shownAmount(numberOf(line, "total")));
    }
    // The rows in the order of the lines.
    int place = 0;
    for (const Record& line : lines) {
        // at() finds each name because the loop above made a row for every line.
        QWidget* widget = m_rows.at(textOf(line, "name")).widget;
        // A row moves when it is not in its place. With lines A, B, C shown as B, A, C, A is found
        // at 1 and moved to 0; B and C are then at 1 and 2 and stay untouched.
        if (m_rowsLayout->indexOf(widget) != place) {
            m_rowsLayout->removeWidget(widget);
            m_rowsLayout->insertWidget(place, widget);
        }
        widget->show();
        ++place;
    }
    // The amount keeps its own left-to-right order inside Arabic text.
    const QString money = shownMoney(m_editor->total(), m_currency);
    m_totalLabel->setText(LedgioLocalizations::t(m_language, QStringLiteral("total")) + QStringLiteral(": ")
                          + (layoutDirection() == Qt::RightToLeft ? isolatedLtr(money) : money));
    // Page 0 is the empty hint; page 1 holds the rows, note, total and save button.
    m_linesStack->setCurrentIndex(lines.empty() ? 0 : 1);
    buildToolbar();
}

// --- sheets -------------------------------------------------------------------

QCoro::Task<> PurchaseOrderEditorScreen::showAddSheet(std::size_t productIndex)
{
    // The editor decides whether the product can be added; with no answer, no sheet opens.
    const auto opened = m_editor->addSheetFor(productIndex);
    if (!opened)
        co_return;
    QPointer<PurchaseOrderEditorScreen> self(this);
    // A copy, so that the sheet's handlers work with the product as it was when the sheet opened.
    const PurchaseOrderEditor::AddSheet info = *opened;
    const QString name = toQString(info.name);
    const QString priceLabel = LedgioLocalizations::t(m_language, QStringLiteral("buy_price")) + QStringLiteral(" (")
                               + m_currency + QStringLiteral(")");
    const QString quantityLabel = LedgioLocalizations::t(m_language, QStringLiteral("quantity"));
    const QString addText = LedgioLocalizations::t(m_language, QStringLiteral("add"));
    // The coroutine rests here until the sheet closes. The builder and its handlers capture by
    // value because they run outside this method's own flow, and they reach the page through
    // `self`.
    co_await showAdaptiveSheet(this, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("addLineSheet"));
        content->setMinimumWidth(360);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 12, 20, 20);
        column->addWidget(boldPlainLabel(name, content));
        column->addWidget(plainLabel(priceLabel, content));
        auto* price = numberField(priceText(info.shownPrice), priceLabel, "priceInput", content);
        column->addLayout(FieldProblem::wrap(price));
        column->addWidget(plainLabel(quantityLabel, content));
        auto* qty = numberField(QStringLiteral("1"), quantityLabel, "quantityInput", content);
        column->addLayout(FieldProblem::wrap(qty));
        auto* add = new QPushButton(addText, content);
        add->setObjectName(QStringLiteral("addButton"));
        column->addWidget(add);
        // A refused price or quantity (0 included), or a line that would
        // pass the limit, says why under its field as it is typed, and Add
        // waits.
        auto* numbers = new NumberFields(self->m_language, content);
        // Blank::Refused stands on both fields, so clearing either one keeps Add waiting instead
        // of being read as zero.
        numbers->watch(price, NumberField::NonNegative, NumberFields::Blank::Refused);
        numbers->watchCount(qty, NumberField::Positive, NumberFields::Blank::Refused);
        // This check needs both figures, since the line's total can be too large when price and
        // quantity are each fine alone.
        numbers->watchMade(qty, [=] {
            const auto units = readTypedWholeNumber(qty->text(), NumberField::Positive).value;
            const auto typed = readTypedNumber(price->text(), NumberField::NonNegative).value;
            // When either text does not read as a number, its own check already reports that, so
            // this one stays quiet and the user sees a single reason.
            if (!self || !units || !typed)
                return NumberProblem::None;
            return self->m_editor->sheetTotalProblem(info, *units, *typed);
        });
        numbers->guard(add);
        QObject::connect(add, &QPushButton::clicked, content, [=] {
            if (!self)
                return;
            // The raw texts are passed, and the editor reads them itself. It can still refuse, in
            // which case the sheet stays open with the typed figures.
            const auto change = self->m_editor->addFromSheet(info, qty->text(), price->text());
            if (!change) {
                self->refuse(change.problem);
                return;
            }
            // The line is looked up by name, as it may be new or one the order already had. An
            // existing row's price is not rewritten by refreshLines(), so it is set here;
            // otherwise saveOrder() would read the old price from the field.
            if (const auto at = self->m_editor->lineOf(info.name)) {
                const Record& line = self->m_editor->lines()[*at];
                if (QLineEdit* field = self->priceField(name))
                    field->setText(priceText(PurchaseOrderEditor::priceOf(line)));
                if (QLineEdit* field = self->qtyField(name))
                    field->setText(QString::number(PurchaseOrderEditor::qtyOf(line)));
            }
            Navigator::closeRoute(content);
        });
        // Enter presses Add itself, so the guard holds for the keyboard too: click() does nothing
        // on a disabled button.
        QObject::connect(qty, &QLineEdit::returnPressed, add, &QPushButton::click);
        // The zero timer puts the focus after the builder has returned and the sheet is in place.
        // With `qty` as its context it does not fire if the field is gone.
        QTimer::singleShot(0, qty, [qty] {
            qty->setFocus();
            qty->selectAll();
        });
        return content;
    });
    // The focus goes back to the search, ready for the next product, whether the sheet added a
    // line or was dismissed.
    if (self)
        self->m_search->setFocus();
}

// Creates a product that the search did not find and goes straight on to add it to the order. The
// first sheet closes with the product's position in the inventory, which the second one needs.
// `name` is taken by value because it is used after the caller has moved on.
QCoro::Task<> PurchaseOrderEditorScreen::showAddToInventorySheet(QString name)
{
    QPointer<PurchaseOrderEditorScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    const auto chosen = co_await showAdaptiveSheet<qulonglong>(this, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("newProductSheet"));
        content->setMinimumWidth(420);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 12, 20, 20);
        column->addWidget(boldPlainLabel(LedgioLocalizations::t(language, QStringLiteral("add_item")), content));
        // The fields scroll on a short window; Cancel and Save stay in sight.
        auto* fieldColumn = new QVBoxLayout(addScrollingFields(content, column));
        fieldColumn->setContentsMargins(0, 0, 0, 0);
        auto* grid = new QGridLayout;
        int row = 0;
        // Puts a label and its field on one grid row and moves `row` on after the field, so both
        // get the same number. It captures by reference, so call it while the sheet is being built
        // and not from a handler.
        auto field = [&](const QString& label, const QString& text, const char* objectName, bool number) {
            grid->addWidget(plainLabel(label, content), row, 0);
            // numberField() sets the object and accessible names itself; a plain QLineEdit gets
            // them just below.
            auto* edit = number ? numberField(text, label, objectName, content) : new QLineEdit(text, content);
            if (!number) {
                edit->setObjectName(QLatin1String(objectName));
                edit->setAccessibleName(label);
            }
            grid->addWidget(edit, row++, 1);
            return edit;
        };
        auto* nameField =
                field(LedgioLocalizations::t(language, QStringLiteral("item_name")), name, "itemNameField", false);
        auto* buy = field(LedgioLocalizations::t(language, QStringLiteral("buy_price")) + QStringLiteral(" (")
                                  + currency + QStringLiteral(")"),
                          QString(), "buyPriceField", true);
        auto* sell1 = field(LedgioLocalizations::t(language, QStringLiteral("sell_price")) + QStringLiteral(" 1"),
                            QString(), "sellPriceField", true);
        auto* sell2 = field(LedgioLocalizations::t(language, QStringLiteral("sell_price")) + QStringLiteral(" 2"),
                            QString(), "sellPrice2Field", true);
        auto* sell3 = field(LedgioLocalizations::t(language, QStringLiteral("sell_price")) + QStringLiteral(" 3"),
                            QString(), "sellPrice3Field", true);
        auto* threshold = field(LedgioLocalizations::t(language, QStringLiteral("low_stock_threshold")),
                                QStringLiteral("0"), "thresholdField", true);
        threshold->setPlaceholderText(LedgioLocalizations::t(language, QStringLiteral("low_stock_threshold_hint")));
        fieldColumn->addLayout(grid);
        auto* hint =
                plainLabel(LedgioLocalizations::t(language, QStringLiteral("low_stock_threshold_hint")), content);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color: grey;"));
        fieldColumn->addWidget(hint);
        auto* save = Kit::cancelAndSave(content, column, LedgioLocalizations::t(language, QStringLiteral("cancel")),
                                        LedgioLocalizations::t(language, QStringLiteral("save")),
                                        QStringLiteral("cancelButton"), true);
        QObject::connect(save, &QPushButton::clicked, content, [=] {
            if (!self)
                return;
            PurchaseOrderEditor::NewProduct form;
            form.name = nameField->text();
            form.buyPrice = buy->text();
            form.sellPrice = sell1->text();
            form.sellPrice2 = sell2->text();
            form.sellPrice3 = sell3->text();
            form.lowStockThreshold = threshold->text();
            const auto outcome = self->m_editor->createProduct(form);
            using Kind = PurchaseOrderEditor::NewProductOutcome;
            switch (outcome.kind) {
            // Nothing was created, so the sheet stays open as it is, without an alert.
            case Kind::Nothing:
                return;
            case Kind::Refused: {
                QLineEdit* refused = nullptr;
                switch (outcome.field) {
                case ProductNumberField::BuyPrice: refused = buy; break;
                case ProductNumberField::SellPrice: refused = sell1; break;
                case ProductNumberField::SellPrice2: refused = sell2; break;
                case ProductNumberField::SellPrice3: refused = sell3; break;
                case ProductNumberField::LowStockThreshold: refused = threshold; break;
                // This sheet has no quantity field, so `refused` stays null and the alert shows
                // its message without a field name.
                case ProductNumberField::Quantity:
                case ProductNumberField::None: break;
                }
                // A problem with a number has its own text; other refusals come as a translation
                // key. The alert is a child of the sheet's content, which stays open behind it.
                detached(ProductFormSheet::showRefusal(
                        content, language,
                        outcome.problem != NumberProblem::None
                                ? numberProblemText(outcome.problem, language)
                                : LedgioLocalizations::t(language, outcome.messageKey.toLatin1().constData()),
                        refused));
                return;
            }
            case Kind::Created:
                // The callback runs for a product that was created. One that already exists skips
                // it and still goes on to the order.
                if (self->m_onSaved)
                    self->m_onSaved();
                break;
            case Kind::Existing:
                break;
            }
            // The position travels as qulonglong, the type this sheet was opened with, and is
            // turned back into std::size_t after the wait.
            Navigator::closeRoute(content, QVariant(qulonglong(outcome.productIndex)));
        });
        QTimer::singleShot(0, nameField, [nameField] { nameField->setFocus(); });
        return content;
    });
    // A sheet that is cancelled or dismissed gives no position, and the order and the search text
    // stay as they were.
    if (!self || !chosen)
        co_return;
    // The search is cleared first, which hides the "not in stock" notice before the add sheet
    // opens.
    self->m_editor->setQuery(QString());
    co_await self->showAddSheet(std::size_t(*chosen));
}

// Asks first and then removes one line. The cross and a long press on the name both lead here.
QCoro::Task<> PurchaseOrderEditorScreen::removeItem(std::size_t position)
{
    if (position >= m_editor->lines().size())
        co_return;
    QPointer<PurchaseOrderEditorScreen> self(this);
    // The name is copied before the question, because the position may no longer fit when the
    // answer comes.
    const std::string name = textOf(m_editor->lines()[position], "name");
    const bool remove = co_await Kit::askToRemoveLine(
            this, toQString(name), LedgioLocalizations::t(m_language, QStringLiteral("delete")),
            LedgioLocalizations::t(m_language, QStringLiteral("cancel")), QStringLiteral("removeLineDialog"),
            QStringLiteral("removeLineText"));
    if (!self || !remove)
        co_return;
    // The line is looked up again after the wait and may be gone by now, in which case there is
    // nothing left to remove.
    if (const auto at = self->m_editor->lineOf(name)) {
        // The row goes first, so a refresh started by removeLine() no longer finds it.
        self->dropFields(name);
        self->m_editor->removeLine(*at);
    }
}

// --- saving -------------------------------------------------------------------

void PurchaseOrderEditorScreen::saveOrder()
{
    // Gives the editor the texts now in a line's fields, so a figure typed without Enter is saved
    // too. A name without a row gives texts left at their defaults.
    const auto fields = [this](const std::string& name) {
        PurchaseOrderEditor::FieldTexts texts;
        const auto it = m_rows.find(name);
        if (it != m_rows.end()) {
            texts.quantity = it->second.qty->text();
            texts.price = it->second.price->text();
        }
        return texts;
    };
    const QString actor = MerchantLists::auditActorName(m_state, m_language);
    // The note is read straight from its field, as it is not passed to the editor while the user
    // types.
    const auto outcome = m_editor->save(fields, m_note->text(), actor, Clock::now());
    // An order without lines is not saved; the page stays open and says why.
    if (outcome == PurchaseOrderEditor::SaveOutcome::NoItems) {
        err(LedgioLocalizations::t(m_language, QStringLiteral("no_items_in_order")));
        return;
    }
    if (outcome == PurchaseOrderEditor::SaveOutcome::Refused) {
        // The line whose field does not read is named, isolated in its own
        // direction; nothing was saved.
        const auto& refusal = m_editor->refusal();
        const QString reason = numberProblemText(refusal.problem, m_language);
        // U+2068 and U+2069 are the Unicode marks that open and close an isolated run. An Arabic
        // product name therefore can't reorder the colon and the reason that follow it. A refusal
        // without a line name shows the reason alone.
        err(refusal.lineName.isEmpty() ? reason
                                       : QChar(0x2068) + refusal.lineName + QChar(0x2069) + QStringLiteral(": ") + reason);
        return;
    }
    // The editor closes at once; "saved" is said once the order is in the store.
    auto writes = std::make_shared<ListSaveWatch>();
    // `writes` is created before this call and handed to the message after it, so it is in place
    // while the callback runs. Keep the three in this order.
    if (m_onSaved)
        m_onSaved();
    // The message is shown on the window and not on this page, which closes in the next statement.
    detached(showAppSnackWhenSaved(
            window(),
            SnackBar::coloured(LedgioLocalizations::t(m_language, QStringLiteral("purchase_saved")), SnackBar::kSuccess),
            writes));
    Navigator::closeRoute(this);
}

}  // namespace ledgio
