#pragma once

#include <QWidget>

class QLabel;

namespace ledgio {

class AppState;

// Stands for a screen that is not built yet: shows its name and the
// application's name in the current language.
class PlaceholderPage : public QWidget
{
    Q_OBJECT

public:
    PlaceholderPage(const QString& screenName, const QString& titleKey, AppState& state, QWidget* parent = nullptr);

    const QString& screenName() const { return m_screenName; }

private:
    QString m_screenName;
};

}  // namespace ledgio
