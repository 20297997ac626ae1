#pragma once

#include <QColor>
#include <QString>

#include <memory>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

namespace ledgio {

// What the tabs of the sale dialog share: the look of their pieces, and the
// count of the sheets open over the dialog.
namespace SellerSaleParts {

QString colourName(QRgb colour);
// The label's font in bold, `grow` points larger.
void setBold(QLabel* label, int grow = 0);
// A flat button showing a glyph, named and told by `tip`.
QToolButton* iconButton(const QString& glyph, QRgb colour, const QString& tip, const QString& name, QWidget* parent);
QFrame* divider(QWidget* parent);
// Sets the label flush with the start side of the reading order of
// `language`, whatever script its text is in.
void alignToStart(QLabel* label, const QString& language);
// The steady clock in milliseconds.
qint64 steadyMillis();

}  // namespace SellerSaleParts

// The sheets open over one sale dialog (an add sheet, a question, a return):
// while one is open, a scan opens no other.
class SellerSaleSheets
{
public:
    // Held while a sheet is open.
    class Open
    {
    public:
        explicit Open(std::shared_ptr<int> count);
        ~Open();
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;

    private:
        std::shared_ptr<int> m_count;
    };

    Open opened() const { return Open(m_count); }
    bool any() const { return *m_count > 0; }

private:
    std::shared_ptr<int> m_count = std::make_shared<int>(0);
};

}  // namespace ledgio
