// LcOgTrimSegment: one piece of a trimming curve of a face during shell
// conversion: its parameter-space curve between two limits, each a curve
// parameter and a shared point, chained to the pieces before and after it
// and partnered with the piece that runs along the same edge in the
// neighbouring face (or on the other side of a seam or split line).
#pragma once

#include "vector/LcLPos3f.h"

class LcOgCurve2d;
class LcOgFaceDomain;
class LcOgPEdge;

class LcOgTrimSegment
{
public:
    enum Flags
    {
        eDOMAIN_BOUNDARY = 0x1, // an isocurve on the border of the parameter domain
        eIN_DOMAIN = 0x2,       // needs no move into the domain
        eSEAM_MATCHED = 0x4,    // its seam has been matched
        eREVERSED = 0x8,        // the start limit holds the larger parameter
        eSEAM_COEDGE = 0x10,    // a straight line along a domain border line
        eDOMAIN_LIMITS = 0x20   // limits made from the domain, not vertices
    };

    enum Status
    {
        eFREE = 0,
        eOPEN = -1,
        eWALKED = -2,
        eREMOVED = -3
    };

    // One end: a curve parameter and a shared point; set when the point is.
    struct Limit
    {
        double m_param = 0.0;
        const LcLPos3f *m_point = nullptr;
        bool IsSet() const { return m_point != nullptr; }
    };

    LcOgTrimSegment(LcOgFaceDomain *face, LcOgCurve2d *curve, int flags)
        : m_flags(flags), m_face(face), m_curve(curve)
    {}

    // The lower and upper parameter of the limits, whatever the direction.
    double LowParam() const { return (m_flags & eREVERSED) ? m_end.m_param : m_start.m_param; }
    double HighParam() const { return (m_flags & eREVERSED) ? m_start.m_param : m_end.m_param; }
    // The curve parameter halfway between the limits.
    double MidParam() const { return 0.5 * (m_start.m_param + m_end.m_param); }

    int m_flags = 0;
    int m_status = eFREE;
    LcOgTrimSegment *m_next = nullptr;
    LcOgTrimSegment *m_previous = nullptr;
    LcOgTrimSegment *m_partner = nullptr;
    LcOgTrimSegment *m_split_piece = nullptr;
    Limit m_start;
    Limit m_end;
    LcOgPEdge *m_pedge = nullptr;
    LcOgFaceDomain *m_face = nullptr;
    LcOgCurve2d *m_curve = nullptr;
};
