// LcOpHyperlinkCategoryProp: how the links of one category are shown: the
// icon type, whether they are visible, and whether icons of links without
// comments are hidden.
#pragma once

class LcOpHyperlinkCategoryProp
{
public:
    LcOpHyperlinkCategoryProp() = default;
    LcOpHyperlinkCategoryProp(int iconType, int visible, int hideWithoutComments)
        : m_icon_type(iconType), m_visible(visible), m_hide_icons_without_comments(hideWithoutComments)
    {}

    int m_icon_type = 1;
    int m_visible = 1;
    int m_hide_icons_without_comments = 1;
};
