#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace ledgio {

// The shop's name and logo at the top of a dashboard. Takes no space at all
// when there is neither a name nor a logo file.
class DashboardHeaderBanner : public QWidget
{
    Q_OBJECT

public:
    DashboardHeaderBanner(const QString& shopName, const QString& logoPath, const QColor& accent,
                          QWidget* parent = nullptr);

    bool isEmpty() const { return m_empty; }
    bool showsLogo() const { return m_showsLogo; }
    bool showsName() const { return m_showsName; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_accent;
    bool m_empty = true;
    bool m_showsLogo = false;
    bool m_showsName = false;
};

}  // namespace ledgio
