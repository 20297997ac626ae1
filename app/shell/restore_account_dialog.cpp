#include "shell/restore_account_dialog.h"

#include "shell/login_screen.h"
#include "l10n/app_localizations.h"

#include <QFont>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtMath>
#include <QVBoxLayout>

#include <algorithm>

namespace ledgio {

namespace {

// Shows what is typed in capitals, as the account ID is written.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The account ID's field, at least as wide as its hint, so that the hint
// shows whole in every language rather than cut at the field's end.
class AccountIdField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

    QSize sizeHint() const override
    {
        const QSize usual = QLineEdit::sizeHint();
        // The hint, the margin the line keeps on each side, and a pixel
        // for the rounding of its letters' widths.
        const int text = qCeil(QFontMetricsF(font()).horizontalAdvance(placeholderText())) + 2 * 2 + 1;
        // Measured with the keyboard in it, when its border is widest.
        QStyleOptionFrame option;
        initStyleOption(&option);
        option.state |= QStyle::State_HasFocus;
        const QSize framed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, usual.height()), this);
        return QSize(std::max(usual.width(), framed.width()), usual.height());
    }
    QSize minimumSizeHint() const override
    {
        return QSize(sizeHint().width(), QLineEdit::minimumSizeHint().height());
    }
};

QFrame* line(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

}  // namespace

RestoreAccountDialog::RestoreAccountDialog(const QString& language, QWidget* parent)
    : QDialog(parent), m_language(language)
{
    setObjectName(QStringLiteral("RestoreAccountDialog"));
    setWindowTitle(LedgioLocalizations::t(language, QStringLiteral("login.restore_title")));
    setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    // At least 420 wide, and as wide as its texts ask (the field's hint
    // among them): the dialog would otherwise open at two thirds of a small
    // screen's width and squeeze them.
    layout->addStrut(420 - 24 - 24);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    auto* title = new QLabel(LedgioLocalizations::t(language, QStringLiteral("login.restore_title")), this);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    title->setFont(bold);
    layout->addWidget(title);

    m_field = new AccountIdField(this);
    m_field->setObjectName(QStringLiteral("accountIdField"));
    m_field->setPlaceholderText(LedgioLocalizations::t(language, QStringLiteral("login.restore_hint")));
    m_field->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("login.restore_hint")));
    m_field->setLayoutDirection(Qt::LeftToRight);
    m_field->setValidator(new UpperCaseValidator(m_field));
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    mono.setPointSize(13);
    m_field->setFont(mono);
    layout->addWidget(m_field);

    auto* orRow = new QHBoxLayout;
    orRow->addWidget(line(this), 1);
    auto* orLabel = new QLabel(LedgioLocalizations::t(language, QStringLiteral("login.restore_or")), this);
    orLabel->setEnabled(false);
    orRow->addWidget(orLabel);
    orRow->addWidget(line(this), 1);
    layout->addLayout(orRow);

    m_googleButton = new QPushButton(LedgioLocalizations::t(language, QStringLiteral("login.restore_google")), this);
    m_googleButton->setObjectName(QStringLiteral("googleRestoreButton"));
    m_googleButton->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_googleButton->setAutoDefault(false);
    layout->addWidget(m_googleButton);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    m_cancelButton = new QPushButton(LedgioLocalizations::t(language, QStringLiteral("login.restore_cancel")), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoDefault(false);
    m_restoreButton = new QPushButton(LedgioLocalizations::t(language, QStringLiteral("login.restore_btn")), this);
    m_restoreButton->setObjectName(QStringLiteral("restoreButton"));
    m_restoreButton->setDefault(true);
    actions->addWidget(m_cancelButton);
    actions->addWidget(m_restoreButton);
    layout->addLayout(actions);

    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_googleButton, &QPushButton::clicked, this, [this] {
        close();
        Q_EMIT googleRestoreRequested();
    });
    connect(m_restoreButton, &QPushButton::clicked, this, [this] {
        if (m_busy)
            return;
        const QString id = enteredId();
        // An ID that is not of the account form is not sent; the dialog stays as it is.
        if (!LoginScreen::isAccountId(id))
            return;
        Q_EMIT restoreRequested(id);
    });
    connect(m_field, &QLineEdit::returnPressed, m_restoreButton, &QPushButton::click);
}

QString RestoreAccountDialog::enteredId() const
{
    return m_field->text().trimmed().toUpper();
}

void RestoreAccountDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_googleButton->setEnabled(!busy);
    m_cancelButton->setEnabled(!busy);
    m_restoreButton->setEnabled(!busy);
    m_restoreButton->setText(busy ? QStringLiteral("…")
                                  : LedgioLocalizations::t(m_language, QStringLiteral("login.restore_btn")));
    m_restoreButton->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("login.restore_btn")));
}

}  // namespace ledgio
