#include "kit/open_screens.h"

#include "core/record_lists.h"
#include "kit/navigator.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <utility>

namespace ledgio {

OpenScreens::OpenScreens(RecordLists& lists, QObject* parent) : QObject(parent), m_lists(&lists) {}

OpenScreens::~OpenScreens()
{
    for (const QPointer<QWidget>& screen : std::exchange(m_screens, {})) {
        if (screen)
            disconnect(screen, nullptr, this, nullptr);
    }
}

void OpenScreens::hold(QWidget* screen)
{
    m_screens.append(screen);
    auto busy = std::make_shared<RecordLists::Busy>(m_lists->busy());
    connect(screen, &QObject::destroyed, this, [this, screen, busy] {
        busy->release();
        m_screens.removeIf([screen](const QPointer<QWidget>& open) { return !open || open.data() == screen; });
        Q_EMIT closed();
    });
}

void OpenScreens::closeAll()
{
    const QList<QPointer<QWidget>> screens = m_screens;
    for (const QPointer<QWidget>& screen : screens) {
        if (screen)
            Navigator::closeRoute(screen);
    }
}

QWidget* loadingPage(const QString& name, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* progress = new QProgressBar(page);
    progress->setObjectName(name);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    column->addStretch();
    column->addWidget(progress, 0, Qt::AlignCenter);
    column->addStretch();
    return page;
}

}  // namespace ledgio
