#pragma once

#include <QPushButton>

class QLabel;

namespace ledgio {

// One choice in a list of a first-run page: a flag or icon, a name, an
// optional line under it and a check mark when selected. Selected: light
// teal with a teal border and a teal name; otherwise light grey.
class ChoiceTile : public QPushButton
{
    Q_OBJECT

public:
    ChoiceTile(const QString& glyph, const QString& name, const QString& detail = {}, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString name() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    void alignTexts();

    QLabel* m_glyph;
    QLabel* m_name;
    QLabel* m_detail;
    QLabel* m_check;
    bool m_selected = false;
};

}  // namespace ledgio
