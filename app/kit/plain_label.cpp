/*
 * Makes labels that show text literally and adjusts labels and button texts so that mnemonics and
 * mixed text directions don't change what is seen.
 */
#include "kit/plain_label.h"

#include <QLabel>

namespace ledgio {

PlainLabel::PlainLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    // Set before the text, so that no text is ever tested for markup.
    setTextFormat(Qt::PlainText);
    setText(text);
}

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& name)
{
    auto* label = new PlainLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLabel* boldPlainLabel(const QString& text, QWidget* parent, const QString& name)
{
    QLabel* label = plainLabel(text, parent, name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void wrapWithin(QLabel* label)
{
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // After the flags on purpose: making text selectable also gives a QLabel click focus, which
    // this takes back.
    label->setFocusPolicy(Qt::NoFocus);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString buttonText(const QString& text)
{
    QString shown = text;
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void alignAtStart(QLabel* label, Qt::LayoutDirection direction)
{
    // The side is already chosen from `direction`; without AlignAbsolute, Qt would mirror it again
    // in a right-to-left label.
    label->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute
                        | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

void alignAtEnd(QLabel* label, Qt::LayoutDirection direction)
{
    label->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute
                        | (direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight));
}

}  // namespace ledgio
