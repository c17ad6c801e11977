// Start-up of the normal set classes: the abstract base and its concrete classes.
#include "vertex/ZuglNormalSet.h"

#include "error/LcUComponent.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglNormalSet3f.h"

namespace
{

// Registers the normal set classes with the node type system, working only on the calls for which
// s_component returns non-zero. The node base is started ahead of the registrations, since the
// abstract class takes the node's type as its parent, and is stopped last.
LcUComponent s_component;

} // namespace

int ZuglNormalSet::m_class_type = 0;

int ZuglNormalSet::Initialise()
{
    if (s_component.Initialise("ZuglNormalSet", "ZuglNormalSet.cpp")) {
        ZuglNode::Initialise();
        RegisterSubClass(&m_class_type, "ZuglNormalSet", ZuglNode::GetClassType(), nullptr);
        RegisterSubClass(&ZuglNormalSet3f::m_class_type, "ZuglNormalSet3f", m_class_type,
                         &ZuglNormalSet3f::ZuglCreateStub);
    }
    return 1;
}

int ZuglNormalSet::Terminate()
{
    if (s_component.Terminate()) {
        // The concrete class goes before the abstract one that it was registered under.
        UnregisterSubClass(&ZuglNormalSet3f::m_class_type);
        UnregisterSubClass(&m_class_type);
        ZuglNode::Terminate();
    }
    return 1;
}

int ZuglNormalSet::IsInitialised()
{
    return s_component.IsInitialised();
}

int ZuglNormalSet::GetType() const
{
    return m_class_type;
}

ZuglNormalSet::ZuglNormalSet() {}

ZuglNormalSet::~ZuglNormalSet() = default;
