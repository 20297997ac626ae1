#pragma once

#include "merchant/party_record.h"
#include "core/json.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ledgio {

class AppState;
class PageTitleBar;
class PartyEntriesModel;

// The page of one customer or supplier: the balance card, the two entry
// buttons and the entries, newest first. It holds the very record inside
// the frame's list, records entries into it and then calls `onChanged`.
// The two kinds differ only in what their Setup says.
class PartyDetailScreen : public QWidget
{
    Q_OBJECT

public:
    // Opens the entry sheet of the green button (true: the entry moves the
    // total the shop's way) or of the red one (false).
    void addTransaction(bool inShopsFavour);
    void refresh();

    QLabel* balanceLabel() const { return m_balance; }
    QLabel* balanceCaption() const { return m_caption; }
    QPushButton* favourButton() const { return m_favour; }
    QPushButton* againstButton() const { return m_against; }
    QTableView* entries() const { return m_view; }
    QString emptyText() const;

protected:
    // One entry button: its glyph, the key of its text (also the title of
    // its sheet) and its object name.
    struct Button
    {
        const char* glyph;
        const char* textKey;
        const char* objectName;
    };

    // What tells the page of a customer from that of a supplier.
    struct Setup
    {
        PartyRecord::Kind kind;
        // The kind's own reading of the total and its own way of recording
        // an entry (true: the green button).
        double (*totalOf)(const Record& party);
        void (*addEntry)(Record& party, bool inShopsFavour, double amount, const QString& note, const DateTime& now);
        const char* objectName;
        Button favour;   // green
        Button against;  // red
        // The caption under the balance when it stands the shop's way, and
        // when not.
        const char* favourCaptionKey;
        const char* againstCaptionKey;
        const char* historyHeadingKey;  // nullptr: no heading over the entries
        const char* entriesNameKey;     // the entries' accessible name
        const char* addedKey;           // nullptr: no message once an entry is added
    };

    PartyDetailScreen(AppState& state, Record& party, QString currency, std::function<void()> onChanged,
                      const Setup& setup, QWidget* parent);

private:
    AppState& m_state;
    Record& m_party;
    Setup m_setup;
    QString m_currency;
    QString m_language;
    std::function<void()> m_onChanged;

    PageTitleBar* m_title = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_favour = nullptr;
    QPushButton* m_against = nullptr;
    PartyEntriesModel* m_model = nullptr;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
