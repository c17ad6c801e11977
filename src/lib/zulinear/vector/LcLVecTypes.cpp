// The XML forms of the 2D and 3D vectors, positions and unit vectors: one
// value element named after the kind, holding the components "x", "y" (and
// "z"). A unit vector is stored as read, without normalising.

#include "vector/LcLVecTypes.h"

#include "string/LcUWideLiteral.h"
#include "xml/LcUXMLStream.h"

namespace
{
// The element names "vec2f" and "vec3f" each serve two kinds, the free vector and the unit vector,
// so the element name alone doesn't tell them apart. Positions have names of their own.
constexpr LcUWideLiteral kX(u"x");
constexpr LcUWideLiteral kY(u"y");
constexpr LcUWideLiteral kZ(u"z");
constexpr LcUWideLiteral kVec2f(u"vec2f");
constexpr LcUWideLiteral kPos2f(u"pos2f");
constexpr LcUWideLiteral kVec3f(u"vec3f");
constexpr LcUWideLiteral kPos3f(u"pos3f");
} // namespace

// Passing the address of a component lets the same call fill it or write it out. The caller must
// already have opened the element, as SerialiseXML does.
void LcLBaseVec2f::SerialiseContentsXML(LcUXMLStream *stream)
{
    stream->ValueDouble(kX, &m_v[0]);
    stream->ValueDouble(kY, &m_v[1]);
}

void LcLBaseVec3f::SerialiseContentsXML(LcUXMLStream *stream)
{
    stream->ValueDouble(kX, &m_v[0]);
    stream->ValueDouble(kY, &m_v[1]);
    stream->ValueDouble(kZ, &m_v[2]);
}

// Generates both XML methods for one type. The components are bound between BeginValueElement and
// EndElement, so they belong to the element named Name. The callback ignores the element name, and
// data must be the address of exactly a Type, because static_cast from void * checks nothing.
#define TK_VECTOR_XML(Type, Name)                                                                            \
    void Type::SerialiseXML(LcUXMLStream *stream)                                                            \
    {                                                                                                        \
        stream->BeginValueElement(Name);                                                                     \
        SerialiseContentsXML(stream);                                                                        \
        stream->EndElement();                                                                                \
    }                                                                                                        \
    void Type::elementCallback(LcUXMLStream *stream, const unsigned short *, void *data)                     \
    {                                                                                                        \
        static_cast<Type *>(data)->SerialiseXML(stream);                                                     \
    }

// A new kind needs a line here besides its declarations in the header.
TK_VECTOR_XML(LcLVec2f, kVec2f)
TK_VECTOR_XML(LcLUnitVec2f, kVec2f)
TK_VECTOR_XML(LcLPos2f, kPos2f)
TK_VECTOR_XML(LcLVec3f, kVec3f)
TK_VECTOR_XML(LcLUnitVec3f, kVec3f)
TK_VECTOR_XML(LcLPos3f, kPos3f)

#undef TK_VECTOR_XML
