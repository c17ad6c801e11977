// Start-up of the texcoord set classes: the abstract base and its concrete classes.
#include "vertex/ZuglTexCoordSet.h"

#include "error/LcUComponent.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglTexCoordSet2f.h"

namespace
{

// Registers the texture coordinate set classes with the node type system. s_component decides
// which Initialise and Terminate calls do the work; the others just return 1. Types are registered
// from parent to child, and taken down from child to parent before the node base is stopped.
LcUComponent s_component;

} // namespace

int ZuglTexCoordSet::m_class_type = 0;

int ZuglTexCoordSet::Initialise()
{
    if (s_component.Initialise("ZuglTexCoordSet", "ZuglTexCoordSet.cpp")) {
        ZuglNode::Initialise();
        // Passes nullptr as its create function, and supplies the parent type for the concrete
        // class below.
        RegisterSubClass(&m_class_type, "ZuglTexCoordSet", ZuglNode::GetClassType(), nullptr);
        RegisterSubClass(&ZuglTexCoordSet2f::m_class_type, "ZuglTexCoordSet2f", m_class_type,
                         &ZuglTexCoordSet2f::ZuglCreateStub);
    }
    return 1;
}

int ZuglTexCoordSet::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&ZuglTexCoordSet2f::m_class_type);
        UnregisterSubClass(&m_class_type);
        ZuglNode::Terminate();
    }
    return 1;
}

int ZuglTexCoordSet::IsInitialised()
{
    return s_component.IsInitialised();
}

int ZuglTexCoordSet::GetType() const
{
    return m_class_type;
}

ZuglTexCoordSet::ZuglTexCoordSet() {}

ZuglTexCoordSet::~ZuglTexCoordSet() = default;
