/*
 * Gives list screens a shared frame and a shared way to finish a change. A subclass calls
 * buildFrame() first, may add its own widgets to the column it gets back, then calls setRows(),
 * which needs the add button and the stack that buildFrame() made. From then on showRows()
 * switches the stack between rows and hint, and a reload of the lists runs the subclass's
 * refresh(). Changes end in changed() or in commit().
 */
#include "institution/screens/inst_list_screen.h"

#include "core/record_lists.h"
#include "institution/screens/inst_screen_kit.h"
#include "institution/screens/list_save.h"
#include "kit/page_title_bar.h"
#include "kit/record_table_view.h"
#include "l10n/app_localizations.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ledgio {

InstListScreen::InstListScreen(RecordLists& lists, QString word, QString language, QString currency,
                               std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_lists(lists), m_word(std::move(word)), m_language(std::move(language)),
      m_currency(std::move(currency)), m_onChanged(std::move(onChanged))
{
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    setAutoFillBackground(true);
}

QString InstListScreen::t(const char* key) const
{
    return LedgioLocalizations::t(m_language, QString::fromLatin1(key));
}

QVBoxLayout* InstListScreen::buildFrame(const QString& name, const char* titleKey, const char* addKey,
                                        const QString& addName, std::function<void()> onAdd)
{
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new PageTitleBar(t(titleKey), {}, QString(), this);
    m_add = title->addAddButton(t(addKey), addName);
    // onAdd is called without a test for empty, so a subclass has to pass a callable one.
    connect(m_add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] { onAdd(); });
    column->addWidget(title);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(12);
    column->addLayout(content, 1);
    // The stack joins the column only in setRows(), so whatever the subclass adds before that
    // stands above the rows.
    m_body = new QStackedWidget(this);
    return content;
}

void InstListScreen::setRows(QVBoxLayout* content, RecordTableView* rows, const char* emptyKey)
{
    m_view = rows;
    m_body->addWidget(m_view);
    m_empty = inst::emptyHint(t(emptyKey), m_body);
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    setTabOrder(m_add, m_view);
    connect(&m_lists, &RecordLists::loaded, this, [this] { refresh(); });
}

QString InstListScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

void InstListScreen::showRows(int count)
{
    // Both pages must already be in the stack, so setRows() comes before the first showRows().
    m_body->setCurrentWidget(count == 0 ? static_cast<QWidget*>(m_empty) : m_view);
}

void InstListScreen::changed()
{
    refresh();
    if (m_onChanged)
        m_onChanged();
}

QCoro::Task<> InstListScreen::commit(InstListScreen* screen, bool ok)
{
    if (!screen)
        co_return;
    // The first callback redraws and then raises m_writing; the second lowers it before
    // m_onChanged runs, so the listener finds the flag already down.
    co_await storeChange(
            screen, screen->m_lists, screen->m_word, screen->m_language, ok,
            [screen] {
                screen->refresh();
                screen->m_writing = true;
            },
            [screen] {
                screen->m_writing = false;
                if (screen->m_onChanged)
                    screen->m_onChanged();
            });
}

}  // namespace ledgio
