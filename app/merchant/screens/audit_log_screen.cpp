/*
 * Shows the audit entries as a list under a row of filter chips, with a placeholder when there is
 * no row to show. The model does the gathering, filtering and counting; the screen hands it the
 * sales, the products and the received changes, then sets the chip texts and the visible page from
 * its counts. Showing the screen rebuilds at once from what is in memory, then starts a read of
 * the store that rebuilds again when it succeeds. Apart from the chip for all entries, a chip's id
 * is the number of its kind, which ties buttons, filter and counts together.
 */
#include "merchant/screens/audit_log_screen.h"
#include "core/detached.h"
#include "core/service_outcome.h"
#include "kit/snack.h"

#include "kit/plain_label.h"
#include "l10n/app_localizations.h"
#include "merchant/audit_log_model.h"
#include "kit/glyph_icon.h"
#include "kit/record_card_delegate.h"

#include "kit/choice_button.h"
#include "kit/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// Chip ids in the button group: kAllChip for all kinds, else the kind.
constexpr int kAllChip = 100;

// The stretches above and below hold the icon and the text at mid-height whatever the size of the
// page.
QWidget* emptyBlock(const QString& text, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("emptyState"));
    auto* layout = new QVBoxLayout(block);
    layout->addStretch();
    auto* icon = new QLabel(block);
    icon->setPixmap(GlyphIcon::make(QStringLiteral("🕘"), LedgioTheme::colour(ColourRole::Muted), 72).pixmap(72, 72));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* label = plainLabel(text, block, QStringLiteral("emptyText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    LedgioTheme::setSheet(label, QStringLiteral("color: @mutedText;"));
    layout->addWidget(label);
    layout->addStretch();
    return block;
}

}  // namespace

// The two lists are kept as references, not copies, so they must outlive the screen; refresh()
// sees whatever they hold at that moment.
AuditLogScreen::AuditLogScreen(const RecordList& sales, const RecordList& products, QString language,
                               QWidget* parent)
    : QWidget(parent), m_sales(sales), m_products(products), m_language(std::move(language))
{
    setObjectName(QStringLiteral("AuditLogScreen"));
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    m_model = new AuditLogModel(m_language, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);

    auto* title = plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("audit_log")), this,
                             QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    // Filter chips, in a row that scrolls sideways when the window is narrow.
    auto* chipRow = new QWidget;
    auto* chipLayout = new QHBoxLayout(chipRow);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->setSpacing(8);
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(true);
    const std::array<int, 5> ids = {kAllChip, static_cast<int>(AuditLog::Kind::Modified),
                                    static_cast<int>(AuditLog::Kind::DeletedInvoice),
                                    static_cast<int>(AuditLog::Kind::DeletedItem),
                                    static_cast<int>(AuditLog::Kind::Received)};
    // updateChips() looks up a button for each kind from 0 to kKindCount - 1, so each of those
    // kinds needs its chip here: button() gives null for an id that was never added.
    for (int id : ids) {
        auto* chip = new ChoiceButton(chipRow);
        chip->setObjectName(id == kAllChip ? QStringLiteral("chip_all") : QStringLiteral("chip_%1").arg(id));
        LedgioTheme::setSheet(chip, LedgioTheme::choiceChipSheet());
        m_chips->addButton(chip, id);
        chipLayout->addWidget(chip);
    }
    chipLayout->addStretch();
    m_chips->button(kAllChip)->setChecked(true);
    auto* chipScroll = new QScrollArea(this);
    chipScroll->setWidget(chipRow);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setFixedHeight(chipRow->sizeHint().height() + 14);
    layout->addWidget(chipScroll);
    // A filter can leave no rows even when there are entries of other kinds, so the page is chosen
    // again after each click. The chip texts stay as they are.
    connect(m_chips, &QButtonGroup::idClicked, this, [this](int id) {
        m_model->setFilter(id == kAllChip ? std::nullopt : std::optional(static_cast<AuditLog::Kind>(id)));
        updateBody();
    });

    m_body = new QStackedWidget(this);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("entries"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RecordCardDelegate({}, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("audit_log")));
    // The list becomes page 0 and the placeholder page 1. updateBody() selects by these numbers,
    // so the order of the two calls matters.
    m_body->addWidget(m_list);
    m_body->addWidget(emptyBlock(LedgioLocalizations::t(m_language, QStringLiteral("audit_log_empty")), m_body));
    layout->addWidget(m_body, 1);

    // The chips have no text until this first pass, which also picks the page to show.
    refresh();
}

void AuditLogScreen::refresh()
{
    m_model->rebuild(m_sales, m_products, m_received);
    updateChips();
    updateBody();
}

QCoro::Task<> AuditLogScreen::readReceived()
{
    // The screen can be destroyed while the read is suspended, so the guard is tested right after
    // the wait, before a member is touched.
    QPointer<AuditLogScreen> self(this);
    ServiceOutcome<std::vector<ReceivedChange>> received =
        co_await outcomeOfRead(LocalDb::instance().ledger().receivedChanges());
    if (!self)
        co_return;
    if (!received.ok()) {
        // The entries of the lists still show; the user is told what is missing.
        showAppSnack(this, SnackBar::failure(LedgioLocalizations::fill(
                               LedgioLocalizations::t(m_language, QStringLiteral("audit_log.received_unreadable")),
                               {{QStringLiteral("{detail}"), received.detail}})));
        co_return;
    }
    // Replaces the earlier result as a whole. The failure branch leaves before this, so the
    // changes from the last successful read stay in the list.
    m_received = std::move(*received.value);
    refresh();
}

void AuditLogScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    // The handler does not wait for the read. Until it ends, the list shows the received changes
    // kept from an earlier read, or none the first time.
    detached(readReceived());
}

void AuditLogScreen::updateChips()
{
    // A count of 3 gives "text (3)"; a count of 0 gives the text alone.
    const auto label = [this](const char* key, int count) {
        const QString text = LedgioLocalizations::t(m_language, key);
        return count > 0 ? QStringLiteral("%1 (%2)").arg(text).arg(count) : text;
    };
    m_chips->button(kAllChip)->setText(label("audit_filter_all", m_model->totalCount()));
    for (int kind = 0; kind < AuditLog::kKindCount; ++kind) {
        const auto meta = AuditLog::meta(static_cast<AuditLog::Kind>(kind));
        m_chips->button(kind)->setText(label(meta.badgeKey, m_model->count(static_cast<AuditLog::Kind>(kind))));
    }
}

void AuditLogScreen::updateBody()
{
    // Goes by the rows the model offers now rather than by totalCount(), which is why it must run
    // after each rebuild or filter change.
    m_body->setCurrentIndex(m_model->rowCount() > 0 ? 0 : 1);
}

}  // namespace ledgio
