#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace ledgio {

class RecordLists;
class RecordTableView;

// What the institution's list popups (accounts, staff, assets) share: the
// title bar with its add button, the rows or, when there are none, a grey
// hint in their place, and the way a change is stored. Each change is made
// on the list `word` of the holder, addressed by id, and saved at once in
// one store transaction; a change the list refuses or a save that writes
// nothing says so in red (texts "<word>.not_changed", "<word>.save_…").
// `onChanged` runs after every change, once its save has ended.
class InstListScreen : public QWidget
{
public:
    QTableView* view() const { return m_view; }
    QPushButton* addButton() const { return m_add; }
    // The hint shown in place of the rows; "" while there are rows.
    QString emptyText() const;
    // Reads the list again and shows it.
    virtual void refresh() = 0;

protected:
    InstListScreen(RecordLists& lists, QString word, QString language, QString currency,
                   std::function<void()> onChanged, QWidget* parent);

    QString t(const char* key) const;
    // The title bar of `titleKey` with its add button (named `addName`,
    // calling `onAdd`) and the body of the rows (m_body, to be given its rows
    // by setRows); hands back the column under the title.
    QVBoxLayout* buildFrame(const QString& name, const char* titleKey, const char* addKey, const QString& addName,
                            std::function<void()> onAdd);
    // The body under the figures: `rows`, or the hint `emptyKey` when there
    // are none. The list read again (a pull, a restore) shows at once.
    void setRows(QVBoxLayout* content, RecordTableView* rows, const char* emptyKey);
    // Shows the rows, or the hint when `count` is 0.
    void showRows(int count);
    // After a change of the record list: refresh() then `onChanged`.
    void changed();
    // After a change of the list: shows and stores it; `ok` false when the
    // list could not take the change (a load runs, the record is gone).
    static QCoro::Task<> commit(InstListScreen* screen, bool ok);

    RecordLists& m_lists;
    const QString m_word;
    QString m_language;
    QString m_currency;
    std::function<void()> m_onChanged;
    bool m_writing = false;  // a change is being stored

    QPushButton* m_add = nullptr;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
