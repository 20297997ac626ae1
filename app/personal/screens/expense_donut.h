#pragma once

#include "personal/personal_figures.h"

#include <QWidget>

#include <vector>

namespace ledgio {

// The expenses by category: a ring of slices, each labelled with its
// rounded total, beside a legend of rows with the slice's colour, the
// category's name and its total with the currency.
class ExpenseDonut : public QWidget
{
    Q_OBJECT

public:
    ExpenseDonut(const std::vector<PersonalFigures::Slice>& slices, const QString& lang, const QString& currency,
                 QWidget* parent = nullptr);
};

}  // namespace ledgio
