#pragma once

#include "personal/debts_data.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QScrollArea;

namespace ledgio {

class AppState;

// The personal account's home: the portal that offers its two services,
// the personal accounts and the debts book, side by side when there is
// room. The debts card carries the number of debts due soon or overdue,
// read again each time the debts list closes.
class PersonalScreen : public QWidget
{
    Q_OBJECT

public:
    explicit PersonalScreen(AppState& state, QWidget* parent = nullptr);

    int urgentCount() const { return m_urgent; }
    // The book the badge was counted in; none before it is read or when it cannot be.
    const std::optional<DebtsData>& book() const { return m_book; }
    QCoro::Task<> loadDebtsBadge();

Q_SIGNALS:
    void badgeLoaded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* serviceCard(const QString& name, const QString& icon, const QString& title, const QString& subtitle,
                         std::function<void()> onClick, QLabel** badge);
    QCoro::Task<> openDebts();
    QCoro::Task<> openAccounts();
    void arrangeCards();
    void buildPortal();
    void showBadge();

    AppState& m_state;
    QString m_lang;
    int m_urgent = 0;
    // The book the badge was counted in, held so that the debts list opens
    // on the same snapshot instead of working out its figures again.
    std::optional<DebtsData> m_book;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_cards = nullptr;
    QBoxLayout* m_cardsLayout = nullptr;
    QLabel* m_debtsBadge = nullptr;
};

}  // namespace ledgio
