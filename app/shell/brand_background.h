#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace ledgio {

// The teal gradient behind the first-run pages, from top to bottom.
class BrandBackground : public QWidget
{
    Q_OBJECT

public:
    explicit BrandBackground(QWidget* parent = nullptr);

    // The product name in large heavy white type.
    static QLabel* productName(QWidget* parent, int pointSize = 34);
    // White text on the gradient, wrapped, shown as plain text.
    static QLabel* whiteText(const QString& text, int pointSize, bool bold, QWidget* parent);
    // The white rounded card beside the gradient: a 480-wide scroll area
    // named `name` around `content`, which whiteCardContent makes white.
    // The wide white "continue" button on the gradient, named "continueButton".
    static QPushButton* continueButton(QWidget* parent);
    static QWidget* whiteCardContent(const QString& name);
    static QScrollArea* whiteCard(const QString& name, QWidget* content, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ledgio
