#include "kit/form_sheet.h"

#include "l10n/app_localizations.h"
#include "core/detached.h"
#include "kit/plain_label.h"
#include "kit/theme.h"
#include "kit/field_problem.h"
#include "kit/fitting_scroll_area.h"
#include "kit/navigator.h"
#include "kit/number_side.h"
#include "kit/snack.h"
#include "kit/unsaved_input.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace ledgio {

FormSheet::FormSheet(const QString& language, const QString& heading, QWidget* parent)
    : QWidget(parent), m_language(language)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 20);
    column->setSpacing(12);
    m_heading = new QLabel(heading, this);
    m_heading->setObjectName(QStringLiteral("sheetTitle"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_heading->setFont(bold);
    column->addWidget(m_heading);

    // The fields scroll on a short window; the heading and the buttons stay in sight.
    QWidget* fields = addScrollingFields(this, column);
    m_form = new QFormLayout(fields);
    m_form->setContentsMargins(0, 0, 0, 0);
    // The sheet's short messages show above its buttons: the fields give up
    // the room, and Save stays where it is.
    auto* messages = new QWidget(this);
    keepSnacksIn(this, messages);
    column->addWidget(messages);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = new QPushButton(LedgioLocalizations::t(m_language, QStringLiteral("cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = new QPushButton(LedgioLocalizations::t(m_language, QStringLiteral("save")), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Cancel throws typed input away only once the user agrees, as Escape does.
    connect(m_cancel, &QPushButton::clicked, this, [this] { detached(Navigator::dismissRoute(this)); });
    connect(m_save, &QPushButton::clicked, this, [this] { trySave(); });
    m_numbers = new NumberFields(m_language, this);
    m_numbers->guard(m_save);
    // The fields the sheet adds are watched from when it is first shown:
    // its close button and Escape ask before typed input is thrown away.
    UnsavedInput::watchFields(this, UnsavedInput::discardQuestion(language));
    // A sheet adds its fields after its buttons are made: as it shows, Tab
    // is set to reach the buttons after the last of them, as they read.
    installEventFilter(this);
}

void FormSheet::setAccent(const QColor& color)
{
    m_heading->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; padding: 6px 18px; "
                                         "border-radius: 6px; }")
                              .arg(color.name()));
}

void FormSheet::saveOnReturn(QLineEdit* field)
{
    connect(field, &QLineEdit::returnPressed, this, [this] { trySave(); });
}

void FormSheet::trySave()
{
    if (!hasRefusedNumber())
        save();
}

void FormSheet::watchNumber(QLineEdit* field, NumberField kind, NumberFields::Blank blank)
{
    m_numbers->watch(field, kind, blank);
}

void FormSheet::watchCount(QLineEdit* field, NumberField kind, NumberFields::Blank blank)
{
    m_numbers->watchCount(field, kind, blank);
}

void FormSheet::watchMade(QLineEdit* field, std::function<NumberProblem()> problem)
{
    m_numbers->watchMade(field, std::move(problem));
}

bool FormSheet::hasRefusedNumber() const
{
    return m_numbers->refused();
}

void FormSheet::selectAllOnClick(QLineEdit* field)
{
    m_selectOnClick << field;
    field->installEventFilter(this);
}

void FormSheet::setFieldOrder(const QList<QWidget*>& fields)
{
    m_fieldOrder.clear();
    for (QWidget* field : fields)
        m_fieldOrder << field;
    QWidget* previous = nullptr;
    for (QWidget* field : fields) {
        if (previous)
            setTabOrder(previous, field);
        previous = field;
    }
    if (previous)
        setTabOrder(previous, m_cancel);
    setTabOrder(m_cancel, m_save);
}

QWidget* FormSheet::labelled(const QString& text, QWidget* field, QLayout* content)
{
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* label = plainLabel(text, holder);
    label->setBuddy(field);
    LedgioTheme::setSheet(label, QStringLiteral("color: @mutedText;"));
    column->addWidget(label);
    if (content)
        column->addLayout(content);
    else
        column->addWidget(field);
    return holder;
}

bool FormSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::Show) {
        QWidget* last = nullptr;
        for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
            if (isAncestorOf(w) && w != m_cancel && w != m_save && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
                last = w;
        }
        if (last) {
            setTabOrder(last, m_cancel);
            setTabOrder(m_cancel, m_save);
        }
        // The sheet opens on its first field, even where buttons stand
        // above it (a picture's); the route keeps a focus given inside it.
        if (!std::exchange(m_opened, true) && !m_fieldOrder.isEmpty() && m_fieldOrder.first()
            && m_fieldOrder.first()->isEnabled())
            m_fieldOrder.first()->setFocus(Qt::OtherFocusReason);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        for (QLineEdit* field : m_selectOnClick) {
            if (watched == field)
                QTimer::singleShot(0, field, [field] { field->selectAll(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ledgio
