#include "personal/screens/person_profile_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "kit/app_dialog.h"
#include "kit/page_title_bar.h"
#include "kit/snack.h"
#include "kit/unsaved_input.h"
#include "personal/debt_format.h"
#include "personal/debts_list_model.h"
#include "personal/debts_service.h"
#include "personal/person_profile_model.h"
#include "personal/screens/add_debt_screen.h"
#include "personal/screens/attachment.h"
#include "personal/screens/debt_detail_screen.h"
#include "personal/screens/debt_dialogs.h"
#include "personal/screens/personal_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

using personal_ui::plainLabel;
using personal_ui::tint;

// The profile's title buttons show a pointing hand.
QToolButton* titleButton(const QString& glyph, const QString& tip, const QString& name, QWidget* parent)
{
    QToolButton* button = personal_ui::titleButton(glyph, tip, name, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

PersonProfileScreen::PersonProfileScreen(AppState& state, std::string personId, QWidget* parent)
    : DebtBookPage(state, QStringLiteral("personProfileScreen"), QStringLiteral("person_profile"), parent),
      m_personId(std::move(personId))
{
    m_edit = titleButton(QStringLiteral("✏️"), dtr(m_lang, QStringLiteral("edit_person")), QStringLiteral("editPersonButton"),
                         m_title);
    m_remove = titleButton(QStringLiteral("🗑"), dtr(m_lang, QStringLiteral("delete_person")),
                           QStringLiteral("deletePersonButton"), m_title);
    connect(m_edit, &QToolButton::clicked, this, [this] { detached(editPerson()); });
    connect(m_remove, &QToolButton::clicked, this, [this] { detached(deletePerson()); });
    m_title->addTrailing(m_edit);
    m_title->addTrailing(m_remove);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("profileScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll = scroll;
    column()->addWidget(scroll, 1);

    // The fixed bar under the body.
    m_bottomBar = new QFrame(this);
    m_bottomBar->setObjectName(QStringLiteral("profileBottomBar"));
    m_bottomBar->setStyleSheet(QStringLiteral("#profileBottomBar { background: palette(base); border-top: 1px solid #E0E0E0; }"));
    auto* barRow = new QHBoxLayout(m_bottomBar);
    barRow->setContentsMargins(16, 10, 16, 10);
    auto* barHolder = new QWidget(m_bottomBar);
    barHolder->setMaximumWidth(760);
    barRow->addStretch(1);
    barRow->addWidget(barHolder, 100);
    barRow->addStretch(1);
    auto* bar = new QHBoxLayout(barHolder);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(12);
    m_payButton = new QPushButton(dtr(m_lang, QStringLiteral("record_payment_btn")), m_bottomBar);
    m_payButton->setObjectName(QStringLiteral("quickPaymentButton"));
    m_payButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                              " padding: 10px; font-weight: bold; }"
                                              " QPushButton:disabled { background: #BDBDBD; }")
                                   .arg(DebtPalette::teal().name()));
    m_newDebtButton = new QPushButton(dtr(m_lang, QStringLiteral("new_debt_with")), m_bottomBar);
    m_newDebtButton->setObjectName(QStringLiteral("newDebtWithButton"));
    m_newDebtButton->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1.5px solid %1;"
                                                  " border-radius: 10px; padding: 10px; font-weight: bold; }"
                                                  " QPushButton:disabled { color: #BDBDBD; border-color: #BDBDBD; }")
                                       .arg(DebtPalette::teal().name()));
    for (QPushButton* button : {m_payButton, m_newDebtButton}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setMinimumHeight(44);
        bar->addWidget(button, 1);
    }
    connect(m_payButton, &QPushButton::clicked, this, [this] { detached(quickPayment()); });
    connect(m_newDebtButton, &QPushButton::clicked, this, [this] { detached(addDebtWith()); });
    m_bottomBar->hide();
    column()->addWidget(m_bottomBar);
}

void PersonProfileScreen::leave()
{
    Navigator::closeRoute(this, QVariant(m_changed));
}

void PersonProfileScreen::takeLanguage()
{
    for (const auto& [button, key] : {std::pair{m_edit, QStringLiteral("edit_person")},
                                      std::pair{m_remove, QStringLiteral("delete_person")}}) {
        button->setToolTip(dtr(m_lang, key));
        button->setAccessibleName(dtr(m_lang, key));
    }
    m_payButton->setText(dtr(m_lang, QStringLiteral("record_payment_btn")));
    m_newDebtButton->setText(dtr(m_lang, QStringLiteral("new_debt_with")));
    if (m_data)
        rebuild();
}

const Person* PersonProfileScreen::person() const
{
    return m_data ? m_data->personById(m_personId) : nullptr;
}

void PersonProfileScreen::read(bool loaded)
{
    // Once the person is read, the page shows them in place of the loading line.
    if (loaded)
        rebuild();
    else
        m_progress->hide();
}

void PersonProfileScreen::rebuild()
{
    const Person* shown = person();
    m_progress->setVisible(!shown);
    m_bottomBar->setVisible(shown != nullptr);
    auto* scroll = static_cast<QScrollArea*>(m_scroll);
    if (!shown) {
        if (QWidget* old = scroll->takeWidget())
            old->deleteLater();
        return;
    }
    const DebtsData& data = *m_data;
    const int scrolled = scroll->verticalScrollBar()->value();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("profileBody"));
    auto* outer = new QHBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* holder = new QWidget(body);
    holder->setMaximumWidth(760);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    outer->addStretch(1);
    outer->addWidget(holder, 100);
    outer->addStretch(1);
    column->addWidget(header(*shown, data));
    column->addWidget(statsRow(data));
    if (QWidget* banner = pressingBanner(data))
        column->addWidget(banner);
    column->addWidget(timeline(data));
    auto* note = plainLabel(dtr(m_lang, QStringLiteral("attach_note")), holder, QStringLiteral("attachNote"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 11px;"));
    column->addWidget(note);
    column->addStretch(1);
    scroll->setWidget(body);
    scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget* PersonProfileScreen::header(const Person& person, const DebtsData& data)
{
    auto* band = new QFrame;
    band->setObjectName(QStringLiteral("profileHeader"));
    band->setStyleSheet(QStringLiteral("#profileHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                       " stop:0 %1, stop:1 #00695C); border-radius: 16px; }")
                            .arg(DebtPalette::teal().name()));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(14);
    auto* avatar = plainLabel(person.avatarLetter(), band, QStringLiteral("avatar"));
    avatar->setFixedSize(60, 60);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("QLabel { background: white; color: %1; border-radius: 30px; font-weight: bold;"
                                         " font-size: 24px; }")
                              .arg(DebtPalette::teal().name()));
    row->addWidget(avatar);
    const bool rtl = m_lang == QLatin1String("ar");
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = plainLabel(isolatedText(QString::fromStdString(person.name)), band, QStringLiteral("personName"));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setAlignment(start);
    QFont large = name->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.5);
    name->setFont(large);
    name->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    texts->addWidget(name);
    if (const std::optional<DateTime> last = PersonProfileModel::lastTransaction(data, m_personId)) {
        auto* line = plainLabel(dtr(m_lang, QStringLiteral("last_tx")) + QStringLiteral(": ") + fmtDate(*last), band,
                                QStringLiteral("lastTransaction"));
        line->setStyleSheet(QStringLiteral("color: #E0F2F1; background: transparent;"));
        texts->addWidget(line);
    }
    const double net = data.netWithPerson(m_personId);
    const QColor colour = PersonProfileModel::netColour(net);
    auto* chip = plainLabel(PersonProfileModel::netLine(net, m_lang, m_currency), band, QStringLiteral("netChip"));
    chip->setProperty("colour", colour.name());
    chip->setStyleSheet(QStringLiteral("QLabel { background: white; color: %1; border-radius: 12px; padding: 4px 12px;"
                                       " font-weight: bold; }")
                            .arg(colour.name()));
    auto* chipRow = new QHBoxLayout;
    chipRow->addWidget(chip);
    chipRow->addStretch();
    texts->addLayout(chipRow);
    row->addLayout(texts, 1);
    return band;
}

QWidget* PersonProfileScreen::statsRow(const DebtsData& data)
{
    const PersonProfileModel::Figures figures = PersonProfileModel::figures(data, m_personId);
    auto* stats = new QWidget;
    stats->setObjectName(QStringLiteral("statsRow"));
    stats->setProperty("side", figures.oweSide ? QStringLiteral("owe") : QStringLiteral("lend"));
    auto* row = new QHBoxLayout(stats);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const auto statCard = [this, stats](const QString& name, const QString& key, double amount, const QColor& colour) {
        auto* frame = new QFrame(stats);
        frame->setObjectName(name);
        frame->setStyleSheet(QStringLiteral("#%1 { background: palette(base); border: 1px solid #E0E0E0; border-radius: 14px; }")
                                 .arg(name));
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(14, 12, 14, 12);
        auto* caption = plainLabel(dtr(m_lang, key), frame, name + QStringLiteral("Caption"));
        caption->setStyleSheet(QStringLiteral("color: #757575;"));
        column->addWidget(caption);
        auto* figure = plainLabel(isolatedLtr(fmtMoney(amount, m_currency)), frame, name + QStringLiteral("Amount"));
        QFont large = figure->font();
        large.setBold(true);
        large.setPointSizeF(large.pointSizeF() * 1.5);
        figure->setFont(large);
        figure->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        column->addWidget(figure);
        return frame;
    };
    if (figures.oweSide) {
        row->addWidget(statCard(QStringLiteral("firstStat"), QStringLiteral("stat_remaining_owe"), figures.remainingOwe,
                                DebtPalette::owe()),
                       1);
        row->addWidget(statCard(QStringLiteral("secondStat"), QStringLiteral("stat_paid"), figures.paidOwe,
                                DebtPalette::teal()),
                       1);
    } else {
        row->addWidget(statCard(QStringLiteral("firstStat"), QStringLiteral("stat_remaining_lend"), figures.remainingLend,
                                DebtPalette::lend()),
                       1);
        row->addWidget(statCard(QStringLiteral("secondStat"), QStringLiteral("stat_recovered"), figures.recovered,
                                DebtPalette::teal()),
                       1);
    }
    return stats;
}

QWidget* PersonProfileScreen::pressingBanner(const DebtsData& data)
{
    const std::optional<Debt> pressing = PersonProfileModel::pressingDebt(data, m_personId);
    if (!pressing)
        return nullptr;
    const QColor colour = DebtsListModel::dueColour(*pressing);
    auto* banner = plainLabel(PersonProfileModel::pressingText(*pressing, m_lang), nullptr, QStringLiteral("pressingBanner"));
    banner->setProperty("debtId", QString::fromStdString(pressing->id));
    banner->setWordWrap(true);
    banner->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; padding: 10px 14px;"
                                         " font-weight: bold; }")
                              .arg(colour.name(), tint(colour)));
    return banner;
}

QWidget* PersonProfileScreen::timeline(const DebtsData& data)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("timeline"));
    frame->setStyleSheet(QStringLiteral("#timeline { background: palette(base); border: 1px solid #E0E0E0; border-radius: 14px; }"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    const std::vector<PersonProfileModel::Event> events = PersonProfileModel::timeline(data, m_personId);
    if (events.empty()) {
        auto* none = plainLabel(dtr(m_lang, QStringLiteral("no_debts")), frame, QStringLiteral("noDebts"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: #9E9E9E; padding: 16px;"));
        column->addWidget(none);
        return frame;
    }
    const bool rtl = m_lang == QLatin1String("ar");
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    QPointer<PersonProfileScreen> self(this);
    for (const PersonProfileModel::Event& event : events) {
        const std::string debtId = event.debtId;
        auto* row = new personal_ui::ClickableFrame([self, debtId] {
            if (self && !self->m_busy)
                detached(self->openDebt(debtId));
        }, frame);
        row->setObjectName(QStringLiteral("timelineRow"));
        row->setProperty("debtId", QString::fromStdString(debtId));
        row->setProperty("payment", event.payment);
        row->setStyleSheet(QStringLiteral("#timelineRow { border-radius: 10px; } #timelineRow:hover { background: #F5F5F5; }"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 8, 8, 8);
        line->setSpacing(10);
        const QColor colour = event.payment ? DebtPalette::lend() : DebtPalette::owe();
        auto* dot = new QFrame(row);
        dot->setObjectName(QStringLiteral("dot"));
        dot->setFixedSize(12, 12);
        dot->setStyleSheet(QStringLiteral("#dot { background: %1; border-radius: 6px; }").arg(colour.name()));
        line->addWidget(dot, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* label = plainLabel(dtr(m_lang, event.labelKey), row, QStringLiteral("eventLabel"));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        texts->addWidget(label);
        auto* date = plainLabel(fmtDate(event.date), row, QStringLiteral("eventDate"));
        // A date reads left to right, so its side is set outright.
        date->setAlignment(start);
        date->setStyleSheet(QStringLiteral("color: #757575;"));
        texts->addWidget(date);
        if (event.note && !event.note->empty()) {
            auto* note = plainLabel(isolatedText(QString::fromStdString(*event.note)), row, QStringLiteral("eventNote"));
            note->setWordWrap(true);
            note->setAlignment(start);
            texts->addWidget(note);
        }
        if (event.attachmentPath) {
            auto* chip = new AttachChip(QString::fromStdString(*event.attachmentPath), m_lang, event.payment, row);
            auto* chipRow = new QHBoxLayout;
            chipRow->addWidget(chip);
            chipRow->addStretch();
            texts->addLayout(chipRow);
        }
        line->addLayout(texts, 1);
        auto* amount = plainLabel(isolatedLtr(event.payment ? fmtSigned(event.amount, m_currency)
                                                            : fmtMoney(event.amount, m_currency)),
                                  row, QStringLiteral("eventAmount"));
        amount->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour.name()));
        line->addWidget(amount, 0, Qt::AlignTop);
        column->addWidget(row);
    }
    return frame;
}

void PersonProfileScreen::setWorking(bool working)
{
    m_busy = working;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_edit, m_remove, m_payButton, m_newDebtButton})
        widget->setEnabled(!working);
    if (working)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

QCoro::Task<> PersonProfileScreen::reloadAfter(Navigator::Result result)
{
    if (!result || !result->toBool())
        co_return;
    m_changed = true;
    co_await reload();
}

QCoro::Task<> PersonProfileScreen::openDebt(std::string debtId)
{
    QPointer<PersonProfileScreen> self(this);
    const Navigator::Result result =
        co_await Navigator::of(this)->push(new DebtDetailScreen(m_state, std::move(debtId)));
    if (self)
        co_await reloadAfter(result);
}

QCoro::Task<> PersonProfileScreen::quickPayment()
{
    if (!m_data || m_busy)
        co_return;
    if (const std::optional<std::string> debtId = PersonProfileModel::quickPaymentDebt(*m_data, m_personId))
        co_await openDebt(*debtId);
    else
        co_await addDebtWith();
}

QCoro::Task<> PersonProfileScreen::addDebtWith()
{
    QPointer<PersonProfileScreen> self(this);
    if (m_busy)
        co_return;
    const Navigator::Result result = co_await Navigator::of(this)->push(new AddDebtScreen(m_state, m_personId));
    if (self)
        co_await reloadAfter(result);
}

QCoro::Task<> PersonProfileScreen::editPerson()
{
    QPointer<PersonProfileScreen> self(this);
    const Person* current = person();
    if (!current || m_busy)
        co_return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("renameDialog"));
    content->setMinimumWidth(340);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* title = plainLabel(dtr(m_lang, QStringLiteral("edit_person")), content);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    title->setFont(bold);
    column->addWidget(title);
    column->addWidget(plainLabel(dtr(m_lang, QStringLiteral("person_name")), content));
    auto* field = new QLineEdit(QString::fromStdString(current->name), content);
    field->setObjectName(QStringLiteral("renameField"));
    field->setMaxLength(200);
    field->setAccessibleName(dtr(m_lang, QStringLiteral("person_name")));
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #BDBDBD; border-radius: 8px; padding: 6px 8px; }"
                                        " QLineEdit:focus { border-color: #00897B; }"));
    column->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(dtr(m_lang, QStringLiteral("cancel")), content);
    cancel->setObjectName(QStringLiteral("renameCancel"));
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #424242; border: 1px solid #BDBDBD;"
                                         " border-radius: 8px; padding: 8px 18px; }"));
    auto* save = new QPushButton(dtr(m_lang, QStringLiteral("save_name")), content);
    save->setObjectName(QStringLiteral("renameSave"));
    save->setDefault(true);
    save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                       " padding: 8px 18px; font-weight: bold; }")
                            .arg(DebtPalette::teal().name()));
    connect(cancel, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content, QVariant(false)); });
    connect(save, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content, QVariant(true)); });
    connect(field, &QLineEdit::returnPressed, content, [content] { Navigator::closeRoute(content, QVariant(true)); });
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    UnsavedInput::watchFields(content, UnsavedInput::discardQuestion(m_lang));
    field->setFocus();
    field->selectAll();
    // The field goes with the dialog: its text is read before it closes.
    auto typed = std::make_shared<QString>(field->text());
    connect(field, &QLineEdit::textChanged, content, [typed](const QString& text) { *typed = text; });
    const Navigator::Result answer = co_await AppDialog::show(this, content);
    if (!self || !answer || !answer->toBool())
        co_return;
    const QString name = typed->trimmed();
    if (name.isEmpty())
        co_return;
    setWorking(true);
    bool renamed = false;
    try {
        renamed = co_await m_service.updatePerson(m_personId, name);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        endFailedWrite(error);
        co_return;
    }
    if (!self)
        co_return;
    if (renamed)
        m_changed = true;
    co_await reload();
    if (!self)
        co_return;
    setWorking(false);
    Q_EMIT changeEnded();
}

QCoro::Task<> PersonProfileScreen::deletePerson()
{
    QPointer<PersonProfileScreen> self(this);
    if (!m_data || m_busy)
        co_return;
    const auto refuse = [this] {
        showAppSnack(this, SnackBar::coloured(dtr(m_lang, QStringLiteral("delete_person_warn")), SnackBar::kFailure));
        Q_EMIT changeEnded();
    };
    if (!PersonProfileModel::canRemove(*m_data, m_personId)) {
        refuse();
        co_return;
    }
    setWorking(true);
    const bool sure = co_await confirmDelete(this, m_lang, dtr(m_lang, QStringLiteral("delete_person_q")));
    if (!self)
        co_return;
    if (!sure) {
        setWorking(false);
        Q_EMIT changeEnded();
        co_return;
    }
    bool removed = false;
    try {
        removed = co_await m_service.removePerson(m_personId);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        endFailedWrite(error);
        co_return;
    }
    if (!self)
        co_return;
    if (!removed) {
        // A debt with him arrived meanwhile: he stays.
        setWorking(false);
        refuse();
        co_await reload();
        co_return;
    }
    Navigator::closeRoute(self, QVariant(true));
}

}  // namespace ledgio
