#pragma once

#include "core/json.h"
#include "kit/theme.h"

#include <QCoroTask>
#include <QList>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>
#include <string>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ledgio {

class PageTitleBar;
class RecordLists;

// What the pages of one record inside an institution list popup (an
// account, an employee) share: the title bar with the record's name, a side
// column with the balance card and one filled button per kind of entry, and
// the entries, newest first, or a grey hint when there are none. The page
// finds its record by id in the list `word` at every refresh; a record that
// is gone closes the page. An entry is recorded on the list, shown, then
// saved at once in one transaction, and `onChanged` runs.
class InstDetailScreen : public QWidget
{
public:
    QLabel* balanceLabel() const { return m_balance; }
    // The button of an entry type; null for another type.
    QPushButton* actionButton(const QString& type) const;
    // The hint shown in place of the entries; "" while there are entries.
    QString emptyText() const;
    QString title() const;
    // Reads the record again and shows it.
    virtual void refresh() = 0;

    // One kind of entry: its type, the text of its button, glyph and colour.
    struct Action
    {
        const char* type;
        const char* textKey;
        const char* glyph;
        ColourRole color;
    };
protected:
    // How the page is laid out: the name of the page, the caption of the
    // balance, the lines shown under the balance (plain labels), the entry
    // buttons (each calling `onAction` with its type), the entries of
    // `model` (the amount column `amountWidth` wide, the glyph column narrow)
    // named `rowsName` and read out as `rowsKey`, and the hint `emptyKey`.
    struct Layout
    {
        QString name;
        const char* captionKey;
        QList<QLabel*> extraLines;
        std::span<const Action> actions;
        std::function<void(const QString&)> onAction;
        QAbstractItemModel* model;
        int amountColumn;
        int amountWidth;
        int glyphColumn;
        QString rowsName;
        const char* rowsKey;
        const char* emptyKey;
    };

    InstDetailScreen(RecordLists& lists, QString word, std::string id, QString language, QString currency,
                     std::function<void()> onChanged, QWidget* parent);

    QString t(const char* key) const;
    // Builds the page; extra lines are made by the caller with the card
    // (m_card) as their parent.
    void build(const Layout& layout);
    // The record as it stands, with its name in the title; nothing (and the
    // page closes) when it is gone from the list.
    std::optional<Record> current();
    // The balance in the card of that colour, and the entries or the hint.
    void showBalance(double balance, QRgb color, int entries);
    // After an entry: shows and stores it; `ok` false when the list could
    // not take it (a load runs, the record is gone).
    static QCoro::Task<> commit(InstDetailScreen* screen, bool ok);

    RecordLists& m_lists;
    const QString m_word;
    const std::string m_id;
    QString m_language;
    QString m_currency;
    std::function<void()> m_onChanged;

    PageTitleBar* m_title = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_balance = nullptr;
    QList<QPushButton*> m_actions;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
