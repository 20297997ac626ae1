/*
 * Shows a searchable list of products and collects a quantity for those picked, then hands the
 * pairs of id and quantity to the callback together. The quantities live in m_selection, apart
 * from the widgets, so they survive when a search hides their rows. Ticks and steppers all end in
 * set, which changes m_selection and calls refresh; refresh throws the rows away and builds them
 * anew from the products, the search text and the selection. Code that changes a quantity must go
 * through set, or the rows and the Add button fall out of step with it.
 */
#include "documents/screens/inst_product_picker.h"

#include "kit/keyboard_habits.h"

#include "core/number_text.h"
#include "documents/inst_document_draft.h"
#include "documents/inst_texts.h"
#include "kit/emptied_layout.h"
#include "kit/navigator.h"
#include "kit/plain_label.h"
#include "l10n/app_localizations.h"
#include "kit/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ledgio {

InstProductPicker::InstProductPicker(const QString& language, const QString& currency, std::vector<InstProduct> products,
                                     std::function<void(Selection)> onAdd, QWidget* parent)
    : QWidget(parent),
      m_language(language),
      m_currency(currency),
      m_products(std::move(products)),
      m_onAdd(std::move(onAdd))
{
    setObjectName(QStringLiteral("instProductPicker"));
    setAccessibleName(itr(language, QStringLiteral("add_products")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    auto* title = plainLabel(itr(language, QStringLiteral("add_products")), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    title->setFont(bold);
    column->addWidget(title);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("pickerSearch"));
    m_search->setPlaceholderText(QStringLiteral("🔍  ") + itr(language, QStringLiteral("search")));
    m_search->setAccessibleName(itr(language, QStringLiteral("search")));
    column->addWidget(m_search);
    auto* scroll = new QScrollArea(this);
    scroll->setAccessibleName(itr(language, QStringLiteral("add_products")));
    scroll->setWidgetResizable(true);
    scroll->setMinimumSize(420, 280);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows live in a layout on this inner widget, which the scroll area resizes to its own
    // width. refresh fills and empties that layout only, so the search field keeps its text and
    // focus.
    m_list = new QWidget(scroll);
    m_list->setObjectName(QStringLiteral("pickerList"));
    m_list->setAutoFillBackground(true);
    scroll->viewport()->setAutoFillBackground(true);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(itr(language, QStringLiteral("cancel")), this);
    cancel->setObjectName(QStringLiteral("pickerCancel"));
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("pickerAdd"));
    m_add->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);
    // Cancel closes the route without a result and never reaches m_onAdd, so the quantities picked
    // go with the sheet.
    connect(cancel, &QPushButton::clicked, this, [this] { Navigator::closeRoute(this); });
    connect(m_add, &QPushButton::clicked, this, [this] {
        // The pairs are copied out in the order the products were first picked, which need not be
        // the order of the list. Products hidden by the current search are included.
        Selection chosen;
        for (const auto& entry : m_selection) {
            if (entry.second > 0)
                chosen.push_back(entry);
        }
        if (chosen.empty())
            return;
        if (m_onAdd)
            m_onAdd(std::move(chosen));
        Navigator::closeRoute(this, true);
    });
    connect(m_search, &QLineEdit::textChanged, this, [this] { refresh(); });
    // Down from the search walks the products' ticks.
    KeyboardHabits::leadToResults(m_search, m_list, QStringLiteral("tick"));
    // The first call fills the list and also gives the Add button its text and its disabled state,
    // neither of which is set above.
    refresh();
}

// A product that was not picked has no entry and reads as 0, so callers need not tell the two
// cases apart.
double InstProductPicker::selected(const std::string& id) const
{
    for (const auto& [key, qty] : m_selection) {
        if (key == id)
            return qty;
    }
    return 0;
}

// Keeps one entry per product and none at 0 or below. With a product at 1, a quantity of 0 erases
// its entry, 2 overwrites it in place, and for an id not held yet 2 appends a new entry. The rows
// are rebuilt in every case, even when nothing changed.
void InstProductPicker::set(const std::string& id, double qty)
{
    auto it = std::find_if(m_selection.begin(), m_selection.end(), [&](const auto& e) { return e.first == id; });
    if (qty <= 0) {
        if (it != m_selection.end())
            m_selection.erase(it);
    } else if (it == m_selection.end()) {
        m_selection.emplace_back(id, qty);
    } else {
        it->second = qty;
    }
    refresh();
}

// Ticking means a quantity of exactly 1, so a call with true for a product already at 3 brings it
// back to 1. Unticking drops the product whatever its quantity was.
void InstProductPicker::tick(const std::string& id, bool on)
{
    set(id, on ? 1 : 0);
}

// An unpicked product goes from 0 to 1, the same as a tick. The stock sets no upper limit here;
// going above it only changes how the row looks.
void InstProductPicker::plus(const std::string& id)
{
    set(id, selected(id) + 1);
}

// A product at 3 goes to 2, and one at 1 goes to 0 and is dropped. One that was not picked is
// counted as 1 first, so the result is 0 and not -1.
void InstProductPicker::minus(const std::string& id)
{
    const double now = selected(id);
    set(id, (now > 0 ? now : 1) - 1);
}

// Reads the labels of the row as built, joined by a bar: name, price with stock, the stock warning
// if there is one, and the count if picked. Button signs are not labels and are left out. A
// product hidden by the search has no row and gives an empty text.
QString InstProductPicker::entryText(const std::string& id) const
{
    const auto* entry = m_list->findChild<QWidget*>(QStringLiteral("entry_") + QString::fromStdString(id));
    if (!entry)
        return {};
    QStringList texts;
    for (const auto* label : entry->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(QLatin1Char('|'));
}

void InstProductPicker::refresh()
{
    emptyLayout(m_rows);
    // Spaces around the search text and its case are ignored, so " Ab " finds a name or a code
    // containing "ab" anywhere. A blank search shows every product.
    const QString wanted = m_search->text().trimmed().toLower();
    for (const auto& product : m_products) {
        if (!wanted.isEmpty() && !QString::fromStdString(product.name).toLower().contains(wanted)
            && !QString::fromStdString(product.code).toLower().contains(wanted))
            continue;
        // The handlers below capture this copy by value, so they do not depend on the loop
        // variable or on the product's place in the list.
        const std::string id = product.id;
        const double qty = selected(id);
        // Picking the whole stock is not over: with 5 in stock, 5 stays plain and 6 is marked.
        const bool over = qty > product.qty;
        auto* entry = new QWidget(m_list);
        entry->setObjectName(QStringLiteral("entry_") + QString::fromStdString(id));
        // The selector names this one entry, so the tint and the rounded corners do not spread to
        // the labels and buttons inside it.
        if (qty > 0)
            LedgioTheme::setSheet(entry, QStringLiteral("#%1 { background: @primaryTint; border-radius: 8px; }").arg(entry->objectName()));
        auto* row = new QHBoxLayout(entry);
        auto* box = new QCheckBox(entry);
        box->setObjectName(QStringLiteral("tick"));
        // The state is set before the signal is connected. The other way round, building a picked
        // row would call tick, which would reset its quantity to 1 and start another refresh
        // inside this one.
        box->setChecked(qty > 0);
        box->setAccessibleName(QString::fromStdString(product.name));
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { tick(id, on); });
        row->addWidget(box);
        auto* texts = new QVBoxLayout;
        auto* name = plainLabel(QString::fromStdString(product.name), entry);
        // The name and its figures sit at the start, whatever script the name is in.
        alignAtStart(name, layoutDirection());
        texts->addWidget(name);
        auto* detail = plainLabel(isolatedLtr(shownMoney(product.sellPrice, m_currency)) + QStringLiteral("  ·  ")
                                          + itr(m_language, QStringLiteral("available")) + QStringLiteral(": ")
                                          + isolatedLtr(InstDocumentDraft::quantityText(product.qty)), entry);
        detail->setObjectName(QStringLiteral("available"));
        alignAtStart(detail, layoutDirection());
        LedgioTheme::setSheet(detail, over ? QStringLiteral("color: @dangerText;") : QStringLiteral("color: grey;"));
        texts->addWidget(detail);
        if (over) {
            auto* mark = plainLabel(itr(m_language, QStringLiteral("exceeds_stock")), entry, QStringLiteral("exceeds"));
            LedgioTheme::setSheet(mark, QStringLiteral("color: @dangerText;"));
            texts->addWidget(mark);
        }
        row->addLayout(texts, 1);
        // The steppers exist only on picked rows; an unpicked one is started with its tick box.
        if (qty > 0) {
            auto* less = new QPushButton(QStringLiteral("−"), entry);
            less->setObjectName(QStringLiteral("minus"));
            less->setFixedWidth(32);
            // Narrow steppers: the house padding of buttons would leave no room for the sign.
            less->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; font-size: 16px; }"));
            // The signs alone say nothing to a reader: each names its product.
            const QList<QPair<QString, QString>> named{{QStringLiteral("{name}"), QString::fromStdString(product.name)}};
            less->setAccessibleName(
                LedgioLocalizations::fill(LedgioLocalizations::t(m_language, QStringLiteral("fewer_of")), named));
            less->setToolTip(less->accessibleName());
            connect(less, &QPushButton::clicked, this, [this, id] { minus(id); });
            auto* count = new QLabel(InstDocumentDraft::quantityText(qty), entry);
            count->setObjectName(QStringLiteral("count"));
            auto* more = new QPushButton(QStringLiteral("+"), entry);
            more->setObjectName(QStringLiteral("plus"));
            more->setFixedWidth(32);
            LedgioTheme::setSheet(more, LedgioTheme::roleSheet(less));
            more->setAccessibleName(
                LedgioLocalizations::fill(LedgioLocalizations::t(m_language, QStringLiteral("more_of")), named));
            more->setToolTip(more->accessibleName());
            connect(more, &QPushButton::clicked, this, [this, id] { plus(id); });
            row->addWidget(less);
            row->addWidget(count);
            row->addWidget(more);
        }
        m_rows->addWidget(entry);
    }
    // The stretch takes up the spare height, so a short list stays at the top instead of spreading
    // its rows out.
    m_rows->addStretch();
    // The rows are reached by Tab after the search, before the buttons under them.
    KeyboardHabits::tabThrough(m_search, m_list);
    // Counts products, not pieces: 3 of one and 2 of another show as (2). The search does not
    // affect it, so the number can be higher than the ticks in view.
    const auto count = std::count_if(m_selection.begin(), m_selection.end(), [](const auto& e) { return e.second > 0; });
    m_add->setText(count == 0 ? itr(m_language, QStringLiteral("add"))
                              : itr(m_language, QStringLiteral("add")) + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));
    m_add->setEnabled(count > 0);
}

}  // namespace ledgio
