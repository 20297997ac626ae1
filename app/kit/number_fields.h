#pragma once

#include "core/number_text.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QLineEdit;

namespace ledgio {

// The typed-number fields of a sheet, read as they are typed. While what a
// field holds is refused, or a figure made from the fields is (a line's
// total from its quantity and price), the reason shows under the field
// (when it is wrapped with FieldProblem) and the sheet's Save or Add waits,
// off, until it is mended. Each field's number keeps to the start side.
class NumberFields : public QObject
{
    Q_OBJECT

public:
    NumberFields(const QString& language, QObject* parent);

    // Whether a blank field is refused at once (a required amount: its
    // reason shows before Save is pressed) or left to the sheet's own save.
    enum class Blank { LeftToSave, Refused };

    void watch(QLineEdit* field, NumberField kind, Blank blank = Blank::LeftToSave);
    // The same for a count of whole units: a fraction is refused too.
    void watchCount(QLineEdit* field, NumberField kind, Blank blank = Blank::LeftToSave);
    // A figure made from the watched fields: `problem` answers its refusal
    // (TooLarge for a line total past the limit), None while it is taken or
    // cannot be worked out yet. Its reason shows under `field` while that
    // field's own number is taken.
    void watchMade(QLineEdit* field, std::function<NumberProblem()> problem);
    // A button that waits while anything is refused. Only a change of
    // refusal moves it, so that a sheet that holds it off while it writes
    // keeps it off.
    void guard(QAbstractButton* button);

    // Reads every field again, for a change made without its text signals
    // (a price put in by a chosen tier).
    void recheck();

    // The refusal of the field: its own number's, else a made figure's.
    NumberProblem problemOf(const QLineEdit* field) const;
    bool refused() const;

Q_SIGNALS:
    void refusalChanged(bool refused);

private:
    struct Watched
    {
        QPointer<QLineEdit> field;
        NumberField kind;
        Blank blank;
        bool whole;
    };
    struct Made
    {
        QPointer<QLineEdit> field;
        std::function<NumberProblem()> problem;
    };

    void add(QLineEdit* field, NumberField kind, Blank blank, bool whole);
    NumberProblem ownProblem(const QLineEdit* field) const;
    void refresh(QLineEdit* edited);

    QString m_language;
    QList<Watched> m_fields;
    QList<Made> m_made;
    QList<QPointer<QAbstractButton>> m_buttons;
    bool m_refused = false;
};

}  // namespace ledgio
