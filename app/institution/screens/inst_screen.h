#pragma once

#include "core/record_lists.h"
#include "institution/inst_lists.h"
#include "kit/open_screens.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QStackedWidget;

namespace ledgio {

class AppState;

// The frame of the institution module. It reads the institution's lists
// and header, owns them while it lives and lends each list, with its change
// callback, to the module screen that edits it; a module opens in the
// module popup when the sidebar or a quick action selects its key. After
// every change it shows the dashboard again and saves the lists that
// changed.
//
// After a pull or a restore wrote an institution key, the lists are read
// again as soon as no module popup is open (an open popup, with what it
// opened, holds them busy) and the dashboard follows. A popup opens only
// over lists that are read and not older than the store.
class InstitutionScreen : public QWidget
{
    Q_OBJECT

public:
    explicit InstitutionScreen(AppState& state, QWidget* parent = nullptr);
    ~InstitutionScreen() override;

    InstitutionLists& lists() { return *m_lists; }

    // The module screen of a key over the frame's lists: what the shell or
    // this folder provides, a placeholder for a known module not built yet,
    // an empty box for any other key.
    QWidget* moduleWidget(const QString& key);
    // The change callback handed to the module screens.
    std::function<void()> refreshCallback();
    // Module popups opened from this frame and not gone yet.
    int openPopups() const { return m_popups.count(); }

Q_SIGNALS:
    // A load, a save or a popup ended: what waited on it may go on.
    void settled();

private:
    void onLoaded();
    void refresh();
    void report(const ListsSaveOutcome& outcome);
    void onDesktopModuleSelected(const QVariant& value);
    QCoro::Task<> openModulePopup(QString key);
    void onStoreReplaced();
    void rebuild();
    QString listNames(const QStringList& storeKeys) const;

    AppState& m_state;
    InstitutionLists* m_lists;
    QStackedWidget* m_pages = nullptr;
    QScrollArea* m_scroll = nullptr;
    OpenScreens m_popups;  // declared after m_lists: it holds them
    QPointer<QWidget> m_popupScreen;  // the module popup open, one at a time
};

}  // namespace ledgio
