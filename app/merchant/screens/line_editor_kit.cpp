/*
 * Makes ready-wired Qt widgets for screens that edit a list of lines, keeping no state of its own:
 * each function builds under the parent it is given and hands back what the caller must fill or
 * connect. A product's position travels through the results list's model, where a click becomes an
 * activation and the activation hands the position to the caller's callback. Headings and row
 * cells can give up their own width hints through one helper, so that stretch alone sets the
 * columns. Cancel buttons close their sheet through Navigator without a value, while the removal
 * question sends back true for its coroutine to return.
 */
#include "l10n/app_localizations.h"
#include "kit/plain_label.h"
#include "kit/theme.h"
#include "merchant/screens/line_editor_kit.h"

#include "kit/desktop_layout.h"
#include "merchant/product_results_model.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

QToolButton* LineEditorKit::iconButton(const QString& glyph, const QString& tip, QColor color, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(GlyphIcon::make(glyph, color));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLineEdit* LineEditorKit::searchField(const QString& label, const QString& language, QWidget* parent)
{
    auto* search = new QLineEdit(parent);
    search->setObjectName(QStringLiteral("searchProduct"));
    search->setPlaceholderText(label);
    search->setAccessibleName(label);
    // Has to come before the loop below: Qt creates the clear button here, as a QToolButton child
    // of the field, and until then findChildren has nothing to name.
    search->setClearButtonEnabled(true);
    // The field's own clear button, named for screen readers.
    for (auto* clear : search->findChildren<QToolButton*>()) {
        clear->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("search.clear")));
        clear->setToolTip(clear->accessibleName());
    }
    return search;
}

QListView* LineEditorKit::resultsList(QAbstractItemModel* model, const QString& label, int maxHeight, QWidget* parent)
{
    auto* results = new QListView(parent);
    results->setObjectName(QStringLiteral("searchResults"));
    // The view does not take ownership of the model, so the caller must keep it alive for as long
    // as the list shows it.
    results->setModel(model);
    results->setMaximumHeight(maxHeight);
    // Lets Qt measure one item and use its size for the rest, which keeps long result lists quick
    // to lay out but needs rows of equal size.
    results->setUniformItemSizes(true);
    results->setAccessibleName(label);
    // An explicit hide outlasts the showing of the parent, so the caller has to show the list
    // itself once there are results.
    results->hide();
    return results;
}

void LineEditorKit::onProductChosen(QListView* results, QObject* context, std::function<void(std::size_t)> open)
{
    QObject::connect(results, &QListView::activated, context, [open = std::move(open)](const QModelIndex& index) {
        // An index without a position gives an invalid QVariant. Converted unchecked it would
        // become 0, a real position, and open the first product.
        const auto at = index.data(ProductResultsModel::ProductIndexRole);
        if (at.isValid())
            open(std::size_t(at.toULongLong()));
    });
    // Forwards a click as the list's own activated signal, so the handler above serves mouse and
    // keyboard alike.
    QObject::connect(results, &QListView::clicked, results, &QListView::activated);
}

QWidget* LineEditorKit::emptyPage(const QString& glyph, const QString& hint, const QString& hintName, QWidget* parent)
{
    auto* empty = new QWidget(parent);
    auto* column = new QVBoxLayout(empty);
    // This stretch and the one at the end share the spare height, which holds the picture and the
    // hint in the middle of the page.
    column->addStretch();
    auto* picture = new QLabel(empty);
    picture->setPixmap(GlyphIcon::make(glyph, LedgioTheme::colour(ColourRole::FieldBorder)).pixmap(64, 64));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    auto* text = plainLabel(hint, empty);
    text->setObjectName(hintName);
    text->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(text, QStringLiteral("color: @slatePale;"));
    column->addWidget(text);
    column->addStretch();
    return empty;
}

QWidget* LineEditorKit::headings(const QList<QPair<QString, int>>& columns, bool sharedWidths, int trailingSpace,
                                 QWidget* parent)
{
    auto* band = new QWidget(parent);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(8, 4, 8, 4);
    for (const auto& [text, stretch] : columns) {
        QWidget* heading = boldPlainLabel(text, band);
        row->addWidget(sharedWidths ? columnCell(heading) : heading, stretch);
    }
    if (trailingSpace > 0)
        row->addSpacing(trailingSpace);
    LedgioTheme::setSheet(band, QStringLiteral("background: @primaryTint; border-radius: 6px;"));
    return band;
}

QScrollArea* LineEditorKit::rowsArea(QVBoxLayout*& rows, const QString& name, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setAccessibleName(name);
    // Lets the host follow the viewport's width; without it the host would keep its own size and
    // not fill the area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget(scroll);
    rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // Takes the free height, so a few rows stay packed at the top. New rows must be inserted at
    // count() - 1: with three rows the stretch is item 3, and inserting at 3 puts the fourth row
    // just before it.
    rows->addStretch();
    scroll->setWidget(host);
    return scroll;
}

QWidget* LineEditorKit::columnCell(QWidget* widget)
{
    // Ignored drops the widget's own width hint, so the layout divides by stretch alone: stretches
    // 3 and 1 over 400 pixels give 300 and 100, however long the texts. Headings and rows
    // therefore line up only if both use the same stretches. The vertical policy is kept.
    widget->setSizePolicy(QSizePolicy::Ignored, widget->sizePolicy().verticalPolicy());
    widget->setMinimumWidth(0);
    return widget;
}

// Connects nothing: the caller wires the two buttons and the field it gets back.
LineEditorKit::Stepper LineEditorKit::stepper(const std::function<QLineEdit*(QWidget* cell)>& makeField,
                                              int fieldWidth, bool trailingStretch, const QString& lineName,
                                              const QString& language, QWidget* parent)
{
    const QColor ink = LedgioTheme::colour(ColourRole::Ink);
    Stepper stepper;
    stepper.cell = new QWidget(parent);
    auto* box = new QHBoxLayout(stepper.cell);
    box->setContentsMargins(0, 0, 0, 0);
    const QList<QPair<QString, QString>> name{{QStringLiteral("{name}"), lineName}};
    stepper.minus = iconButton(QStringLiteral("−"),
                               LedgioLocalizations::fill(LedgioLocalizations::t(language, QStringLiteral("fewer_of")), name),
                               ink, stepper.cell);
    // Called once, at this point, and the result is used without a check, so `makeField` must
    // return a field. Making it between the two buttons also gives the Tab key the order seen on
    // screen, as Qt follows the order of creation.
    stepper.field = makeField(stepper.cell);
    stepper.field->setAlignment(Qt::AlignCenter);
    stepper.field->setMaximumWidth(fieldWidth);
    stepper.plus = iconButton(QStringLiteral("+"),
                              LedgioLocalizations::fill(LedgioLocalizations::t(language, QStringLiteral("more_of")), name),
                              ink, stepper.cell);
    box->addWidget(stepper.minus);
    box->addWidget(stepper.field);
    box->addWidget(stepper.plus);
    if (trailingStretch)
        box->addStretch(1);
    return stepper;
}

DesktopToolAction LineEditorKit::saveAction(const QString& text, std::function<void()> onPressed)
{
    return {GlyphIcon::make(QStringLiteral("✔"), LedgioTheme::colour(ColourRole::Primary)), std::move(onPressed), text, LedgioTheme::colour(ColourRole::Primary)};
}

DesktopToolAction LineEditorKit::clearAction(const QString& text, std::function<void()> onPressed)
{
    return {GlyphIcon::make(QStringLiteral("✖"), LedgioTheme::colour(ColourRole::Danger)), std::move(onPressed), text, LedgioTheme::colour(ColourRole::Danger)};
}

QPushButton* LineEditorKit::cancelAndSave(QWidget* content, QVBoxLayout* column, const QString& cancelText,
                                          const QString& saveText, const QString& cancelName, bool toEnd)
{
    auto* buttons = new QHBoxLayout;
    // Takes up the spare width in front of the buttons; without it the two widen to fill the row.
    if (toEnd)
        buttons->addStretch(1);
    auto* cancel = new QPushButton(cancelText, content);
    cancel->setObjectName(cancelName);
    auto* save = new QPushButton(saveText, content);
    save->setObjectName(QStringLiteral("saveButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content); });
    return save;
}

// The strings come by value because the coroutine outlives the call: references to a caller's
// temporaries could dangle once it suspends.
QCoro::Task<bool> LineEditorKit::askToRemoveLine(QWidget* context, QString name, QString deleteText,
                                                 QString cancelText, QString sheetName, QString questionName)
{
    const QString text = deleteText + QStringLiteral(" \"") + name + QStringLiteral("\"") + QChar(0x061F);
    const auto result = co_await showAdaptiveSheet<bool>(context, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(sheetName);
        auto* column = new QVBoxLayout(content);
        auto* icon = new QLabel(content);
        icon->setPixmap(GlyphIcon::make(QStringLiteral("🗑"), LedgioTheme::colour(ColourRole::Danger)).pixmap(36, 36));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto* message = plainLabel(text, content);
        message->setObjectName(questionName);
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        column->addWidget(message);
        auto* buttons = new QHBoxLayout;
        auto* cancelButton = new QPushButton(cancelText, content);
        auto* removeButton = new QPushButton(deleteText, content);
        removeButton->setObjectName(QStringLiteral("deleteButton"));
        LedgioTheme::setSheet(removeButton, QStringLiteral("color: @dangerText;"));
        buttons->addWidget(cancelButton);
        buttons->addWidget(removeButton);
        column->addLayout(buttons);
        QObject::connect(cancelButton, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content); });
        QObject::connect(removeButton, &QPushButton::clicked, content,
                         [content] { Navigator::closeRoute(content, QVariant(true)); });
        return content;
    });
    // A result without a value counts as a no, so it is tested before it is read and only a
    // delivered true lets the line go.
    co_return result && *result;
}

}  // namespace ledgio
