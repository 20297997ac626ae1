#include "personal/screens/debt_book_page.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/snack.h"
#include "personal/debt_format.h"
#include "personal/debts_service.h"
#include "personal/screens/personal_widgets.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace ledgio {

DebtBookPage::DebtBookPage(AppState& state, const QString& objectName, const QString& titleKey, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_service(DebtsService::instance()),
      m_lang(state.language()),
      m_currency(state.currency()),
      m_titleKey(titleKey)
{
    setObjectName(objectName);
    setLayoutDirection(m_lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPointer<DebtBookPage> self(this);
    m_title = new PageTitleBar(
        dtr(m_lang, m_titleKey), [self] {
            if (self)
                self->leave();
        },
        dtr(m_lang, QStringLiteral("back")), this);
    outer->addWidget(m_title);
    m_progress = personal_ui::loadingBar(this);
    outer->addWidget(m_progress);
    m_loadError = personal_ui::loadErrorLabel(this);
    outer->addWidget(m_loadError);
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    outer->addLayout(m_column, 1);
    // What another device wrote shows as soon as it lands.
    connect(&m_service, &DebtsService::changedElsewhere, this, [this] {
        if (m_loadStarted)
            detached(reload());
    });
    // A new language or currency is taken at once, as on the dashboard.
    personal_ui::followLanguageAndCurrency(this, m_state, m_lang, m_currency, [this] { languageChanged(); });
}

void DebtBookPage::leave()
{
    Navigator::closeRoute(this);
}

void DebtBookPage::languageChanged()
{
    // A failed read is tried again, so that why it failed shows in the new language.
    if (!m_loadError->isHidden())
        detached(reload());
    setLayoutDirection(m_lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    m_title->setTitle(dtr(m_lang, m_titleKey));
    m_title->setBackText(dtr(m_lang, QStringLiteral("back")));
    takeLanguage();
}

void DebtBookPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadStarted) {
        m_loadStarted = true;
        // The page's frame is drawn at once; the book is read and the page
        // built from it after, so opening never holds the screen still and
        // what the page shows is drawn once.
        personal_ui::afterPendingPaint(this, [this] { detached(reload()); });
    }
}

QCoro::Task<> DebtBookPage::reload()
{
    QPointer<DebtBookPage> self(this);
    const int run = ++m_loadRun;
    const personal_ui::BookLoad landed = co_await personal_ui::loadBookInto(
        m_service, [self, run] { return self && run == self->m_loadRun; }, m_data, m_loadError, m_lang);
    if (landed == personal_ui::BookLoad::Stale)
        co_return;
    read(landed == personal_ui::BookLoad::Loaded);
    // Laid out now, with the loading line gone, so that the page is first
    // drawn as read, not at the size it had under the loading line.
    layout()->activate();
    Q_EMIT reloaded();
}

void DebtBookPage::endFailedWrite(ServiceFailure failure)
{
    setWorking(false);
    showAppSnack(this, SnackBar::coloured(debtFailureText(m_lang, failure), SnackBar::kFailure));
    Q_EMIT changeEnded();
}

void DebtBookPage::read(bool loaded)
{
    if (loaded)
        rebuild();
    m_progress->hide();
}

}  // namespace ledgio
