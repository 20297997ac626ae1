/*
 * Builds a dashboard panel whose content is either a small table or a hint. The table is a column
 * of separate lines, not a grid: the header and each row have their own horizontal layout. Their
 * columns line up because all lines share the same margins, the same stretch factors and cells
 * whose text width is ignored. A change to one of these must be made for the header and the rows
 * alike.
 */
#include "kit/recent_rows_table.h"

#include "kit/desktop_empty_hint.h"
#include "kit/desktop_panel.h"
#include "kit/elided_label.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// Makes one text cell. The Ignored width policy keeps a long text from widening its column, and
// mouse events pass through so that a row that is a button gets the click.
QLabel* cell(const QString& text, QWidget* parent, bool header)
{
    auto* label = plainLabel(text, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LedgioTheme::setSheet(label, header ? QStringLiteral("color: @mutedText; border: none; background: transparent;")
                                : QStringLiteral("color: @text; border: none; background: transparent;"));
    return label;
}

}  // namespace

// The widget returned has no parent, so the caller must place it somewhere that owns it.
QWidget* RecentRowsTable::build(const std::vector<RecentRow>& rows) const
{
    auto* content = new QWidget;
    content->setObjectName(tableName);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Dates and amounts read left to right even in Arabic, so their sides are
    // set absolutely: the start and the end of the line.
    const bool rightToLeft = language == QLatin1String("ar");
    const Qt::Alignment start = Qt::AlignAbsolute | Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment end = Qt::AlignAbsolute | Qt::AlignVCenter | (rightToLeft ? Qt::AlignLeft : Qt::AlignRight);
    const int middleStretch = this->middleStretch;
    // Used for the header and for each row. With the default middleStretch of 3, 700 pixels to
    // share, spacing aside, become 200, 300 and 200.
    const auto addColumns = [start, end, middleStretch](QHBoxLayout* line, QLabel* first, QWidget* middle, QLabel* last) {
        first->setAlignment(start);
        line->addWidget(first, 2);
        line->addWidget(middle, middleStretch);
        last->setAlignment(end);
        line->addWidget(last, 2);
    };
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 0);
    // value() gives an empty string past the end of the list, so missing headers leave blank
    // cells.
    addColumns(header, cell(headers.value(0), content, true), cell(headers.value(1), content, true),
               cell(headers.value(2), content, true));
    column->addLayout(header);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    LedgioTheme::setSheet(divider, QStringLiteral("color: @divider;"));
    column->addWidget(divider);
    for (const RecentRow& shown : rows) {
        QWidget* row = nullptr;
        if (onClick) {
            auto* button = new QPushButton(content);
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            // A push button takes its size from its own text, which is empty here, and not from
            // the layout inside it, so the height has to be set.
            button->setMinimumHeight(40);
            LedgioTheme::setSheet(button, QStringLiteral("QPushButton#%1 { background: transparent; border: none; "
                                                 "border-radius: 8px; text-align: left; }"
                                                 "QPushButton#%1:hover, QPushButton#%1:focus { background: @primaryTint; }")
                                      .arg(rowName));
            // The connection keeps its own copy of onClick, so the table struct need not outlive
            // build(). The call doesn't say which row was clicked.
            QObject::connect(button, &QPushButton::clicked, button, onClick);
            row = button;
        } else {
            row = new QWidget(content);
            row->setMinimumHeight(36);
        }
        row->setObjectName(rowName);
        // Gives a screen reader the whole line at once; a button without text would otherwise have
        // no name.
        row->setAccessibleName(shown.start + QStringLiteral(", ") + shown.middle + QStringLiteral(", ") + shown.end);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 4, 8, 4);
        auto* first = cell(shown.start, row, false);
        first->setObjectName(startName);
        // One line, cut with an ellipsis where the column ends.
        auto* middle = new ElidedLabel(shown.middle, row);
        middle->setObjectName(middleName);
        middle->setAttribute(Qt::WA_TransparentForMouseEvents);
        middle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        LedgioTheme::setSheet(middle, QStringLiteral("color: @text; border: none; background: transparent;"));
        auto* last = cell(shown.end, row, false);
        last->setObjectName(endName);
        // name() writes the colour as #rrggbb, so an alpha in endColour is not carried over.
        last->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; border: none; background: transparent;")
                                .arg(endColour.name()));
        addColumns(line, first, middle, last);
        column->addWidget(row);
    }
    return content;
}

QWidget* RecentRowsPanel::build(const RecentRowsTable& table, const std::vector<RecentRow>& rows) const
{
    // With no rows the table isn't built at all, so its header line doesn't show above the hint.
    // The cast gives both branches one type.
    QWidget* content = rows.empty() ? static_cast<QWidget*>(new DesktopEmptyHint(emptyText)) : table.build(rows);
    auto* panel = new DesktopPanel(title, icon, content, viewAllText, onViewAll);
    panel->setObjectName(name);
    return panel;
}

}  // namespace ledgio
