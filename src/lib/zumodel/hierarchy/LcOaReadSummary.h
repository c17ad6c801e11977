// LcOaReadSummary: the summary of a runtime group or leaf gathered from the
// children its stream form holds, as they are read. A shape standing in a
// group gets a leaf of its own (groups hold leaves only); the node then
// takes the children's box, triangles, primitive kinds, smallest scale, hide
// and force, and their pending scene changes as pending summary updates.
#pragma once

#include <cfloat>
#include <vector>

#include "box/LcLBox3f.h"

class LcOcBaseTraversable;
class LcOcStaticBase;

class LcOaReadSummary
{
public:
    LcOaReadSummary() { m_box.MakeEmpty(); }
    // Adds child to the summary and returns what the node holds in its
    // place: child itself, or a new leaf holding it when it is a shape and
    // the node is a group. Null, with nothing added, when memory for that
    // leaf ran out.
    LcOcBaseTraversable *Add(LcOcBaseTraversable *child, int nodeIsLeaf);
    // Gives node its children and the summary.
    void Apply(LcOcStaticBase *node, std::vector<LcOcBaseTraversable *> &children) const;

private:
    LcLBox3f m_box;
    unsigned m_tris = 0;
    double m_scale = DBL_MAX;
    int m_hide = 1;
    int m_force = 0;
    unsigned m_primitives = 0;
    unsigned m_pending = 0;
};
