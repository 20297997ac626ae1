#pragma once

#include "core/json.h"

#include <QFrame>
#include <QPixmap>

namespace ledgio {

// The shop's letterhead over a list of invoices, in a light teal box: the
// logo, then the name in bold, the address on one line, the phone and the
// WhatsApp number, each only when it is not blank.
class ShopLetterhead : public QFrame
{
    Q_OBJECT

public:
    ShopLetterhead(const Record& shop, bool rightToLeft, QWidget* parent = nullptr);

    // False when the logo, name, address, phone and WhatsApp are all blank.
    static bool hasContent(const Record& shop);
    // A logo is shown only from inside the documents folder: the path may
    // have come from another computer.
    static bool logoShown(const QString& path);
    // A picture cropped to fill a square of `side` with rounded corners.
    static QPixmap roundedPicture(const QString& path, int side, double radius);
};

}  // namespace ledgio
