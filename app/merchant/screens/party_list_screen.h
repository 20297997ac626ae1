#pragma once

#include "kit/desktop_kpi_cards.h"
#include "core/json.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace ledgio {

class AppState;
class PartyListModel;
class RecordTableView;

// The shop's customers or suppliers: the summary cards, the rows with
// their totals and last payments, and add, edit and delete. It changes the
// frame's own list in place and then calls the frame's save callback. A row
// opens the party's page. What the two kinds show beyond that comes from
// the subclass: its texts, its cards, its controls over the rows and its
// page.
class PartyListScreen : public QWidget
{
    Q_OBJECT

public:
    // Works every figure out again from the list.
    void refresh();

    // The add sheet without a position, the edit sheet with one.
    void showAdd(std::optional<int> position = std::nullopt);
    void confirmDelete(int position);
    void openDetails(int position);

    QTableView* view() const;
    QPushButton* addButton() const { return m_add; }
    // The texts of the summary cards, "label|value".
    QStringList cardTexts() const { return m_cards ? m_cards->texts() : QStringList(); }
    // The text shown instead of rows, or "" when rows are shown.
    QString emptyText() const;

protected:
    // What tells the list of customers from that of suppliers.
    struct Setup
    {
        const char* objectName;
        const char* titleKey;
        const char* addKey;  // the add button and the add sheet's title
        const char* addButtonName;
        const char* rowsName;
        const char* noneKey;  // shown while the list is empty
        // The kind's own new record from a name and a phone.
        Record (*make)(const QString& name, const QString& phone);
    };

    PartyListScreen(AppState& state, RecordList& parties, std::function<void()> onSave, QString currency,
                    const Setup& setup, QWidget* parent);

    // Builds the page over the list model and the rows shown (the model
    // itself or a proxy over it), then refreshes it. Subclass constructors
    // call it once their models exist.
    void build(PartyListModel* model, QAbstractItemModel* shown);

    // The widgets between the cards and the rows, added to `content` in
    // their tab order.
    virtual QList<QWidget*> addControls(QVBoxLayout* content) { return {}; }
    // Brings those widgets up to date after a reload.
    virtual void refreshControls() {}
    virtual QList<DesktopKpi> cards() const = 0;
    // The page of one party; `onChanged` after it recorded an entry.
    virtual QWidget* detailsPage(Record& party, std::function<void()> onChanged) = 0;
    // What the delete question says is removed: the party by name, and the
    // debt either way that goes with them.
    virtual QString deleteDetail(const Record& party) const = 0;
    // The lines of that detail: `questionKey` with the name, then the debt
    // (above 0 they owe the shop, below 0 the shop owes them) when there is one.
    QString debtDetail(const Record& party, const char* questionKey, double owedToShop) const;
    // The stored position of a shown row; -1 when out of range.
    virtual int positionAtRow(int row) const { return row; }

    AppState& state() const { return m_state; }
    const QString& currency() const { return m_currency; }
    const QString& language() const { return m_language; }

private:
    void changed();

    AppState& m_state;
    RecordList& m_parties;
    std::function<void()> m_onSave;
    QString m_currency;
    QString m_language;
    Setup m_setup;

    PartyListModel* m_model = nullptr;
    QAbstractItemModel* m_shown = nullptr;
    std::optional<DesktopKpiCards> m_cards;
    QPushButton* m_add = nullptr;
    QStackedWidget* m_body = nullptr;
    RecordTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
