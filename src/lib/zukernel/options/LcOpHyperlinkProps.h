// LcOpHyperlinkProps: how links are shown in the view: icons in 3-D or
// flat, anti-collision of labels, the icon limit, leader offsets, the cull
// radius in model units, and the display settings of each link category.
// Stored in options section "Links", each category in a sub-section of
// "Links\\Categories".
//
// Two records count as equal when their scalar settings match and both know
// the same category names; the categories' own settings are not compared,
// which is how the kernel decides that only the links need redrawing.
#pragma once

#include "options/LcOpNameURLCatPropPtrDict.h"

class LcOpHyperlinkProps
{
public:
    LcOpHyperlinkProps() { SetDefaults(); }
    LcOpHyperlinkProps(const LcOpHyperlinkProps &other) = default;
    LcOpHyperlinkProps &operator=(const LcOpHyperlinkProps &other) = default;

    // The scalar defaults, and the tag (icon type 0) and hyperlink categories.
    void SetDefaults();
    bool operator==(const LcOpHyperlinkProps &other) const;
    bool operator!=(const LcOpHyperlinkProps &other) const { return !(*this == other); }

    void RegisterValues() const;
    // Scalars default to the current values; every stored category is
    // entered (replacing the settings of a present name); categories not
    // stored stay.
    void RestoreValues();

    int m_links = 1;
    int m_3d_mode = 0;
    int m_anti_collision = 0;
    int m_max_icons = 25;
    LcOpNameURLCatPropPtrDict m_categories;
    int m_leader_x = 0;
    int m_leader_y = 0;
    double m_cull_radius = 0.0;
};
