// LcOpSelectProps: how selected items are highlighted and picked: the
// highlight switch and colour, the selection behaviour and compact modes the
// option page offers, and the pick radius. Stored in options section
// "Selection".
#pragma once

class LcOpSelectProps
{
public:
    LcOpSelectProps() { SetDefaults(); }
    LcOpSelectProps(const LcOpSelectProps &other) = default;
    LcOpSelectProps &operator=(const LcOpSelectProps &other) = default;

    // The level at which a picked item is selected (m_behaviour). Below
    // the model means deeper than the node at which the path of the picked
    // item's file ends.
    enum BehaviourType
    {
        eBY_MODEL = 0,                   // the model
        eBY_LAYER = 1,                   // the layer just below the model, else the model
        eFIRST_OBJECT = 2,               // the first node below the model that is not a layer
        eLAST_UNIQUE = 3,                // above the first node shared by several parents
        eGEOMETRY = 4,                   // the picked geometry
        eUNIQUE_EQUIVALENT_GEOMETRY = 5, // the topmost of the single-child nodes above it
        eNO_SELECTION_CHANGE = 6,        // picking leaves the selection
        eLAST_COMPOSITE = 7              // the deepest composite node below the model
    };

    // Highlight off, behaviour 7, compact 1, blue, radius 1.
    void SetDefaults();
    bool operator==(const LcOpSelectProps &other) const;
    bool operator!=(const LcOpSelectProps &other) const { return !(*this == other); }

    void RegisterValues() const;
    // Each value defaults to the current one.
    void RestoreValues();

    int m_highlight;
    int m_behaviour;
    int m_compact;
    double m_red;
    double m_green;
    double m_blue;
    int m_radius;
};
