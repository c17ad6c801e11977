// Start-up of the color set classes: the abstract base and its concrete classes.
#include "vertex/ZuglColorSet.h"

#include <GL/gl.h>

#include "error/LcUComponent.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglColorSet3f.h"
#include "vertex/ZuglColorSet4f.h"
#include "vertex/ZuglColorSet4ub.h"

namespace
{

// Registers the colour set classes with the node type system and holds what the concrete sets
// share: the colour material and the kept translucency answer. Initialise and Terminate both go
// through s_component, whose result decides whether the registration work runs. In streaming, the
// concrete classes call the base WriteContents and ReadContents first, so the colour material
// precedes the colours. HasTranslucentColors goes to the virtual CalcTranslucentColors only while
// the kept answer is negative.
LcUComponent s_component;

} // namespace

int ZuglColorSet::m_class_type = 0;

int ZuglColorSet::Initialise()
{
    if (s_component.Initialise("ZuglColorSet", "ZuglColorSet.cpp")) {
        ZuglNode::Initialise();
        // The base goes first because the calls below pass the m_class_type it registers as their
        // parent. It passes nullptr where the concrete classes pass a create function.
        RegisterSubClass(&m_class_type, "ZuglColorSet", ZuglNode::GetClassType(), nullptr);
        RegisterSubClass(&ZuglColorSet3f::m_class_type, "ZuglColorSet3f", m_class_type,
                         &ZuglColorSet3f::ZuglCreateStub);
        RegisterSubClass(&ZuglColorSet4f::m_class_type, "ZuglColorSet4f", m_class_type,
                         &ZuglColorSet4f::ZuglCreateStub);
        RegisterSubClass(&ZuglColorSet4ub::m_class_type, "ZuglColorSet4ub", m_class_type,
                         &ZuglColorSet4ub::ZuglCreateStub);
    }
    return 1;
}

int ZuglColorSet::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&ZuglColorSet4ub::m_class_type);
        UnregisterSubClass(&ZuglColorSet4f::m_class_type);
        UnregisterSubClass(&ZuglColorSet3f::m_class_type);
        UnregisterSubClass(&m_class_type);
        ZuglNode::Terminate();
    }
    return 1;
}

int ZuglColorSet::IsInitialised()
{
    return s_component.IsInitialised();
}

int ZuglColorSet::GetType() const
{
    return m_class_type;
}

ZuglColorSet::ZuglColorSet() : m_color_material(GL_AMBIENT_AND_DIFFUSE) {}

ZuglColorSet::~ZuglColorSet() = default;

int ZuglColorSet::HasTranslucentColors() const
{
    // Testing for below 0 keeps an answer of 0 as well, so a set without translucent colours is
    // not scanned again on each ask.
    if (m_translucent < 0)
        m_translucent = CalcTranslucentColors();
    return m_translucent;
}

int ZuglColorSet::CalcTranslucentColors() const
{
    return 0;
}

unsigned ZuglColorSet::InternalSizeOf() const
{
    return 12;
}

void ZuglColorSet::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteEnum(m_color_material);
}

namespace
{

// The values a colour material may take; anything else is damaged data.
int IsColorMaterial(unsigned value)
{
    switch (value) {
    case 0:
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_EMISSION:
    case GL_AMBIENT_AND_DIFFUSE:
        return 1;
    default:
        return 0;
    }
}

} // namespace

void ZuglColorSet::ReadContents(LcUReadStream *stream)
{
    unsigned value = stream->ReadEnum();
    // A failed read leaves here with its own error, before the unread value could be judged and
    // reported as a parse error.
    if (stream->GetError())
        return;
    if (!IsColorMaterial(value)) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    m_color_material = value;
}
