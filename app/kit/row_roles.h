#pragma once

#include <Qt>

namespace ledgio {

// Item roles that the record lists give their row delegate, beside the
// usual display, colour and alignment roles.
struct RowRoles
{
    enum Role {
        SubText = Qt::UserRole + 100,  // a smaller grey line under the value
        Tag,                           // a small coloured tag after the value (text)
        TagColor,                      // its colour
        Badge,                         // a round badge before the value (text or glyph)
        BadgeColor,
        Actions,                       // true: the cell holds the edit and delete buttons
        Position,                      // the record's position in the stored list
    };
};

// Item roles that the card lists (trash, audit log) give their card delegate.
struct CardRoles
{
    enum Role {
        GlyphRole = Qt::UserRole + 100,  // QString: the badge's icon character
        AccentRole,                      // QColor: tint, badge and detail colour
        TrailingRole,                    // QString: figure or pill text after the title
        TrailingColorRole,               // QColor: colour of the trailing text
        TrailingPillRole,                // bool: the trailing text is a pill
        DetailRole,                      // QString: the second line
        ShownActionsRole,                // QList<int>: the actions this row offers; absent: all
        FadedRole,                       // bool: the card is drawn faded (a finished record)
        ChevronRole,                     // bool: a chevron at the end says the row opens
        HeadingRole,                     // bool: the row is a section heading, not a card
    };
};

}  // namespace ledgio
