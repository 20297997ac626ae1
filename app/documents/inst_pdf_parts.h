#pragma once

#include "core/json.h"
#include "kit/document_html.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <string>

namespace ledgio {

// What the institution's printed documents share: their labels,
// money and date formats, label-value lines, header pictures, and the
// letterhead, title row, client box, signature row and legal note that the
// quote or invoice and the instalment invoice both print.
class InstPdfParts
{
public:
    explicit InstPdfParts(QString language);

    const DocumentHtml& doc() const { return m_doc; }
    const QString& language() const { return m_language; }
    bool rightToLeft() const { return m_doc.rightToLeft(); }

    // The printed label "inst_pdf.<key>" of the documents' text table in
    // the document's language.
    QString label(const char* key) const;
    // An amount as the screens show it (shownMoney) in the document's
    // language; a figure that is not finite prints as 0.
    QString money(double amount, const QString& currency) const;
    // The local day of an ISO-8601 date or date and time as the screens show
    // it (shownDay); "" when unreadable.
    static QString fmt(const std::optional<std::string>& iso);
    // 2, 2.5: no decimals when whole, else one.
    static QString oneDecimal(double value);
    // The tax row's label: "Tax (19%)", the rate and its brackets kept in
    // their order in right-to-left text too.
    QString taxLabel(const QString& label, double rate) const;
    // A serial in the reading order it was written in: in a left-to-right
    // document an Arabic prefix stays at its start ("فا-2026-0001").
    QString serial(const QString& serial) const;
    // One line: the label and ": " in bold dark grey, then the value (HTML).
    QString kv(const QString& label, const QString& valueHtml, double points = 10) const;

    // The stored path of a header picture when it may be read: inside the
    // documents folder and present; "" otherwise. On the interface thread.
    static QString allowedImagePath(const Record& orgInfo, const char* key);
    // The picture of an allowed path; null when it cannot be read.
    static QImage loadImg(const QString& allowedPath);
    // Scaled to fit a square of `side` device pixels, corners rounded.
    static QImage fitted(const QImage& image, int side, bool rounded);

    static constexpr char kLogo[] = "inst-logo";
    static constexpr char kStamp[] = "inst-stamp";
    static constexpr char kSignature[] = "inst-signature";

    // The institution's texts from its header, trimmed.
    struct Org
    {
        QString name, branch, city, nif, rc, email, iban, paymentTerms, legalRep, legalNote;
        static Org of(const Record& orgInfo);
    };

    // A table cell row; each cell aligned "start", "end" or "center",
    // in columns from the start side.
    QString row(const QStringList& cells, const QStringList& aligns, bool header, const QString& headerBg,
                const QString& headerColour, const QStringList& widths = {}) const;
    // Two blocks at the ends of a whole-width row, aligned at their bottoms
    // when asked.
    QString ends(const QString& atStart, const QString& atEnd, const QString& valign = QStringLiteral("top")) const;

    // The letterhead with the logo, closed by the accent line.
    QString header(const Org& org, bool hasLogo) const;
    // The title (and "number: serial" under it) at the start; the lines at the end.
    QString titleRow(const QString& title, const QString& numberLabel, const QString& serial,
                     const QList<QPair<QString, QString>>& endLines) const;
    // The grey box of label and user value lines; "" when there is none.
    QString clientBox(const QList<QPair<QString, QString>>& lines) const;
    // The signature (or its caption) at the start, the stamp at the end.
    QString signatureRow(const Org& org, bool hasSignature, bool hasStamp) const;
    // The institution's note under a thin rule, centred; "" when empty.
    QString legalNote(const Org& org, double spaceBefore) const;

private:
    QString m_language;
    DocumentHtml m_doc;
};

}  // namespace ledgio
