// LcOgCrossing: where a loop meets the isocurve along which a patch or face
// is split: the edge (or segment) at the crossing, the parameter along the
// isocurve, the point's dictionary number, the type (0 at the start of the
// recorded edge, 1 at its end, 2 discarded) and the side of the edge
// relative to the isocurve (+1, 0, -1). Seam attachments use the same record
// with the direction in place of the side.
#pragma once

class LcOgCrossing
{
public:
    enum Type : int
    {
        eSTART = 0,
        eEND = 1,
        eDISCARDED = 2
    };

    LcOgCrossing() = default;
    LcOgCrossing(void *edge, double parameter, int index, int type, int side)
        : m_edge(edge), m_parameter(parameter), m_index(index), m_type(type), m_side(side)
    {}

    void *m_edge = nullptr;
    double m_parameter = 0.0;
    int m_index = -1;
    int m_type = eSTART;
    int m_side = 0;
};
