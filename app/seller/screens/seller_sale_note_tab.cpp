/*
 * Offers one multi-line field and hands out its text on request, so the sale and a return each get
 * the note as it stands at that moment.
 */
#include "seller/screens/seller_sale_note_tab.h"

#include "l10n/app_localizations.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ledgio {

SellerSaleNoteTab::SellerSaleNoteTab(const QString& language, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("noteTab"));
    const QString hint = LedgioLocalizations::t(language, QStringLiteral("sale"), QStringLiteral("note_hint"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 12, 4, 4);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("saleNote"));
    m_note->setPlaceholderText(hint);
    m_note->setAccessibleName(hint);
    // Tab moves on to the next field instead of typing a tab into the note.
    m_note->setTabChangesFocus(true);
    const int lineHeight = m_note->fontMetrics().lineSpacing();
    // Room for about six lines: at a line spacing of 18 the limit is 18 * 6 + 16 = 124 pixels.
    m_note->setMaximumHeight(lineHeight * 6 + 16);
    column->addWidget(m_note);
    column->addStretch();
}

QString SellerSaleNoteTab::note() const
{
    return m_note->toPlainText();
}

}  // namespace ledgio
