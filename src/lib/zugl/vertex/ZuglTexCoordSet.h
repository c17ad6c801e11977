// ZuglTexCoordSet: the abstract base of the per-vertex texture coordinate
// sets of a vertex array; the concrete classes fix the element type.
//
// Component "ZuglTexCoordSet": its first start starts the node base and registers the
// abstract class and then its concrete classes; its last stop unregisters
// them in reverse.
#pragma once

#include "node/ZuglNode.h"

class ZuglTexCoordSet : public ZuglNode
{
public:
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

    int GetType() const override;

protected:
    ZuglTexCoordSet();
    ~ZuglTexCoordSet() override;
};
