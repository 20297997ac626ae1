#pragma once

#include <QColor>
#include <QPushButton>

class QVariantAnimation;

namespace ledgio {

// A card to choose on the teal background: an icon, a title and a
// description of at most two lines. Selected, it turns white with a border
// and title in its accent colour and shows a check mark; otherwise it is
// translucent with white letters. The change is animated over 180 ms.
class SelectableCard : public QPushButton
{
    Q_OBJECT

public:
    enum class Shape {
        Column,  // icon above title above description, the check mark under them
        Row,     // icon, then title and description, then a check mark or an empty circle
    };

    SelectableCard(Shape shape, const QString& glyph, const QString& title, const QString& description,
                   const QColor& accent, QWidget* parent = nullptr);

    void setSelected(bool selected);
    void setTexts(const QString& title, const QString& description);
    bool isSelected() const { return m_selected; }
    const QString& title() const { return m_title; }
    const QString& description() const { return m_description; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
    QString m_glyph;
    QString m_title;
    QString m_description;
    QColor m_accent;
    bool m_selected = false;
    double m_progress = 0.0;  // 0 not selected, 1 selected
    QVariantAnimation* m_animation;
};

}  // namespace ledgio
