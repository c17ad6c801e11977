// Start-up of the coord set classes: the abstract base and its concrete classes.
#include "vertex/ZuglCoordSet.h"

#include "error/LcUComponent.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglCoordSet3f.h"

namespace
{

// Registers the coordinate set classes with the node type system. Initialise and Terminate do
// their work only when s_component says so, but return 1 either way. The node base is started
// before the registrations and stopped after they are undone.
LcUComponent s_component;

} // namespace

int ZuglCoordSet::m_class_type = 0;

int ZuglCoordSet::Initialise()
{
    if (s_component.Initialise("ZuglCoordSet", "ZuglCoordSet.cpp")) {
        ZuglNode::Initialise();
        // Must precede the concrete class, which names this m_class_type as its parent.
        RegisterSubClass(&m_class_type, "ZuglCoordSet", ZuglNode::GetClassType(), nullptr);
        RegisterSubClass(&ZuglCoordSet3f::m_class_type, "ZuglCoordSet3f", m_class_type,
                         &ZuglCoordSet3f::ZuglCreateStub);
    }
    return 1;
}

int ZuglCoordSet::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&ZuglCoordSet3f::m_class_type);
        UnregisterSubClass(&m_class_type);
        ZuglNode::Terminate();
    }
    return 1;
}

int ZuglCoordSet::IsInitialised()
{
    return s_component.IsInitialised();
}

int ZuglCoordSet::GetType() const
{
    return m_class_type;
}

ZuglCoordSet::ZuglCoordSet() {}

ZuglCoordSet::~ZuglCoordSet() = default;
