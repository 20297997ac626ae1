/*
 * Builds one card per figure and lays the cards out in a grid whose column count follows the
 * width. The constructor starts with a single row; a resize, or new values shown while the row is
 * visible, measures what the cards need and moves them only when the column count changes. The
 * measuring finds the labels inside a card by object name and the heading by its place in the
 * layout, so card() and widthNeeded() have to change together. Within a card the figure shrinks
 * its own font when the width it gets is still too small.
 */
#include "kit/desktop_kpi_row.h"

#include "kit/chevron_label.h"

#include "kit/elided_label.h"
#include "kit/plain_label.h"
#include "kit/pressable_frame.h"
#include "kit/theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace ledgio {

namespace {

// A value that shrinks its font to fit its width rather than wrap.
class FittedValue : public PlainLabel
{
public:
    FittedValue(const QString& text, ColourRole color, QWidget* parent)
        : PlainLabel(text, parent)
    {
        setObjectName(QStringLiteral("kpiValue"));
        alignToStart();
        LedgioTheme::setSheet(this, QStringLiteral("color: @%1;").arg(LedgioTheme::roleName(color)));
        // The small minimum lets the layout make the label narrower than its text, which is when
        // fit() takes over.
        setMinimumWidth(10);
        m_base = font();
        m_base.setPointSize(18);
        m_base.setBold(true);
        setFont(m_base);
        // The height comes from the full-size font, so shrinking the figure leaves the label's
        // height alone.
        setFixedHeight(QFontMetrics(m_base).height() + 4);
    }

    // The width of the figure at its full size.
    int fullWidth() const { return QFontMetrics(m_base).horizontalAdvance(text()); }

    void setFigure(const QString& figure)
    {
        setText(figure);
        fit();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange)
            alignToStart();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    // Each pass starts again from the 18 point base, so a figure that shrank grows back when the
    // room returns. It steps down by half a point, 18, 17.5, 17, until the text fits, and stops at
    // 6 even if it doesn't.
    void fit()
    {
        QFont fitted = m_base;
        while (fitted.pointSizeF() > 6 && QFontMetrics(fitted).horizontalAdvance(text()) > width())
            fitted.setPointSizeF(fitted.pointSizeF() - 0.5);
        setFont(fitted);
    }

    // Figures read left to right and are isolated, so a plain leading
    // alignment would follow their direction: the page's start side is
    // set outright.
    void alignToStart()
    {
        setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
                     | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    }

    QFont m_base;
};

}  // namespace

DesktopKpiRow::DesktopKpiRow(const QList<DesktopKpi>& kpis, std::function<void(const QString&)> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("desktopKpiRow"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(16);
    m_kpis = kpis;
    for (const DesktopKpi& kpi : kpis)
        m_cards << card(kpi);
    // One row until the row has its width.
    for (int i = 0; i < m_cards.size(); ++i) {
        m_grid->addWidget(m_cards[i], 0, i);
        m_grid->setColumnStretch(i, 1);
    }
    // This count matches the grid just filled, so arrange() leaves the grid alone when all cards
    // fit in one row.
    m_columns = static_cast<int>(m_cards.size());
}

bool DesktopKpiRow::showValues(const QList<DesktopKpi>& kpis)
{
    if (kpis.size() != m_kpis.size())
        return false;
    // All cards are compared before any is touched, so a false return leaves the row as it was.
    for (qsizetype i = 0; i < kpis.size(); ++i) {
        const DesktopKpi& now = kpis[i];
        const DesktopKpi& shown = m_kpis[i];
        if (now.label != shown.label || now.color != shown.color || now.key != shown.key)
            return false;
    }
    for (qsizetype i = 0; i < kpis.size(); ++i) {
        if (kpis[i].value == m_kpis[i].value)
            continue;
        QWidget* card = m_cards[i];
        // The cast relies on card() giving the name kpiValue to its FittedValue alone.
        static_cast<FittedValue*>(card->findChild<QLabel*>(QStringLiteral("kpiValue")))->setFigure(kpis[i].value);
        card->setAccessibleName(kpis[i].label + QStringLiteral(": ") + kpis[i].value);
        m_kpis[i].value = kpis[i].value;
    }
    // A longer figure may need a row of fewer cards.
    if (isVisible())
        arrange(width());
    return true;
}

int DesktopKpiRow::widthNeeded(const QWidget* card) const
{
    const auto* value = static_cast<const FittedValue*>(card->findChild<QLabel*>(QStringLiteral("kpiValue")));
    const auto* label = card->findChild<ElidedLabel*>(QStringLiteral("kpiLabel"));
    const auto* chevron = card->findChild<QLabel*>(QStringLiteral("kpiChevron"));
    const QLayout* column = card->layout();
    // card() adds the top line first, so item 0 is that line's layout.
    const QLayout* top = column->itemAt(0)->layout();
    // The icon, the label and the chevron on the top line.
    int heading = 32 + top->spacing() + label->fontMetrics().horizontalAdvance(label->text());
    if (chevron)
        heading += top->spacing() + chevron->sizeHint().width();
    const QMargins margins = column->contentsMargins();
    const int frame = card->width() - card->contentsRect().width();
    // The border is counted as at least 2 pixels, one for each side, even when the contents
    // rectangle shows no frame.
    return std::max(heading, value->fullWidth()) + margins.left() + margins.right() + std::max(frame, 2);
}

// Tries one row, then two and so on, with columns rounded up. Four cards needing 200 each with
// spacing 16 take 848 in one row; at a width of 700 two rows are tried, 416 fits, and the answer
// is 2. Without cards the loop is skipped and 1 comes back, so arrange() can divide by it.
int DesktopKpiRow::columnsFor(int width) const
{
    const int count = static_cast<int>(m_cards.size());
    int needed = 0;
    for (const QWidget* card : m_cards)
        needed = std::max(needed, widthNeeded(card));
    const int spacing = m_grid->horizontalSpacing();
    // As many side by side as fit, the rows as even as they can be.
    for (int rows = 1; rows <= count; ++rows) {
        const int columns = (count + rows - 1) / rows;
        if (columns <= 1 || columns * needed + (columns - 1) * spacing <= width)
            return std::max(columns, 1);
    }
    return 1;
}

void DesktopKpiRow::arrange(int width)
{
    const int columns = columnsFor(width);
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget* card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    // Cards fill row by row: with 2 columns, card 3 goes to row 1, column 1.
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], i / columns, i % columns);
    // Columns no longer used lose their stretch, or they would keep a share of the width while
    // empty.
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->setColumnStretch(i, i < columns ? 1 : 0);
}

void DesktopKpiRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

QWidget* DesktopKpiRow::card(const DesktopKpi& kpi)
{
    // A figure with a key, in a row that listens, is a link: a card pressed
    // by a click, the keyboard or a screen reader alike.
    QFrame* card = nullptr;
    if (!kpi.key.isEmpty() && m_onTap) {
        auto* link = new PressableFrame(this);
        link->setFocusRingRadius(14);
        // The handler copies the function and the key, as kpi is only a reference to the caller's
        // data.
        connect(link, &PressableFrame::clicked, this, [tap = m_onTap, key = kpi.key] { tap(key); });
        card = link;
    } else {
        card = new QFrame(this);
    }
    card->setObjectName(QStringLiteral("kpiCard"));
    card->setProperty("kpiKey", kpi.key);
    LedgioTheme::setSheet(card, QStringLiteral("QFrame#kpiCard { background: @card; border: 1px solid @divider; border-radius: 14px; }"));
    card->setAccessibleName(kpi.label + QStringLiteral(": ") + kpi.value);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("kpiIcon"));
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(kpi.icon.pixmap(20, 20));
    const QString role = LedgioTheme::roleName(kpi.color);
    LedgioTheme::setSheet(icon, QStringLiteral("background: @%1/36; border-radius: 8px; border: none;").arg(role));
    top->addWidget(icon);
    auto* label = new ElidedLabel(kpi.label, card);
    label->setObjectName(QStringLiteral("kpiLabel"));
    LedgioTheme::setSheet(label, QStringLiteral("color: @mutedText; border: none;"));
    // The layout ignores the label's text width; widthNeeded() measures it instead when columns
    // are chosen.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    top->addWidget(label, 1);
    if (!kpi.key.isEmpty()) {
        auto* chevron = new ChevronLabel(card);
        chevron->setObjectName(QStringLiteral("kpiChevron"));
        LedgioTheme::setSheet(chevron, QStringLiteral("color: @%1; border: none;").arg(role));
        top->addWidget(chevron);
    }
    column->addLayout(top);
    column->addWidget(new FittedValue(kpi.value, kpi.color, card));
    return card;
}

}  // namespace ledgio
