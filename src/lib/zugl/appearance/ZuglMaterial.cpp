// Fixed-function material: values, equality, stream form and sending to OpenGL.
#include "appearance/ZuglMaterial.h"

#include <GL/gl.h>

#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Holds four colours, a shininess and a transparency, and passes them whole to comparison,
// copying, OpenGL and the stream. There is no part mask: SendGL sets every value each time.
// WriteContents and ReadContents depend on the same fixed field order, with nothing in the stream
// to mark the fields.
int ZuglMaterial::m_class_type = 0;

int ZuglMaterial::Initialise()
{
    // The node base must be started first, as its class type is the parent in the registration
    // below.
    ZuglNode::Initialise();
    RegisterSubClass(&m_class_type, "ZuglMaterial", ZuglNode::GetClassType(), &ZuglCreateStub);
    return 1;
}

int ZuglMaterial::Terminate()
{
    UnregisterSubClass(&m_class_type);
    ZuglNode::Terminate();
    return 1;
}

int ZuglMaterial::IsInitialised()
{
    return IsTypeValid(m_class_type);
}

int ZuglMaterial::GetType() const
{
    return m_class_type;
}

ZuglMaterial::ZuglMaterial()
    : m_ambient(0.16f, 0.16f, 0.16f), m_diffuse(0.8f, 0.8f, 0.8f), m_specular(0.0f, 0.0f, 0.0f),
      m_emissive(0.0f, 0.0f, 0.0f), m_shininess(0.2f), m_transparency(0.0f)
{}

ZuglMaterial::~ZuglMaterial() = default;

void *ZuglMaterial::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, 4);
}

void ZuglMaterial::operator delete(void *p, std::size_t size)
{
    LcUMemory::Dealloc(p, (unsigned)size, 4);
}

void *ZuglMaterial::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglMaterial *material = new ZuglMaterial;
    // Goes out as the address of the ZuglNode part, so the void pointer must be converted back to
    // that type.
    return material ? static_cast<ZuglNode *>(material) : nullptr;
}

void ZuglMaterial::SetShininess(float shininess)
{
    if (shininess > 1.0f)
        m_shininess = 1.0f;
    else if (!(shininess >= 0.00001f))
        m_shininess = 0.00001f;
    else
        m_shininess = shininess;
}

int ZuglMaterial::Equals(const ZuglMaterial *other) const
{
    // Exact comparison without tolerance; a NaN transparency makes a material unequal even to
    // itself.
    return m_ambient == other->m_ambient && m_diffuse == other->m_diffuse &&
           m_specular == other->m_specular && m_emissive == other->m_emissive &&
           m_shininess == other->m_shininess && m_transparency == other->m_transparency;
}

int ZuglMaterial::EqualsImpl(const ZuglNode *) const
{
    return 0;
}

ZuglMaterial *ZuglMaterial::Copy() const
{
    ZuglMaterial *copy = new ZuglMaterial;
    if (copy) {
        // Values are assigned directly, so the copy holds the same floats without passing through
        // the shininess limits again.
        copy->m_ambient = m_ambient;
        copy->m_diffuse = m_diffuse;
        copy->m_specular = m_specular;
        copy->m_emissive = m_emissive;
        copy->m_shininess = m_shininess;
        copy->m_transparency = m_transparency;
    }
    return copy;
}

void ZuglMaterial::SendGL() const
{
    // Transparency 0.25 gives alpha 0.75. All four colours carry it, though with lighting on
    // OpenGL takes a vertex's alpha from the diffuse colour.
    float alpha = 1.0f - m_transparency;
    // The two arrays are paired by index, so a change of order in one needs the same change in the
    // other.
    const ZuglVec3f *colours[4] = {&m_ambient, &m_diffuse, &m_specular, &m_emissive};
    const GLenum names[4] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION};
    for (int i = 0; i < 4; ++i) {
        GLfloat rgba[4] = {colours[i]->x, colours[i]->y, colours[i]->z, alpha};
        glMaterialfv(GL_FRONT_AND_BACK, names[i], rgba);
    }
    // OpenGL accepts exponents from 0 to 128, hence the scale: the default 0.2 is sent as 25.6,
    // and 1 reaches the limit.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m_shininess * 128.0f);
}

unsigned ZuglMaterial::InternalSizeOf() const
{
    return (unsigned)sizeof(ZuglMaterial);
}

void ZuglMaterial::WriteContents(LcUWriteStream *stream) const
{
    // Four colours, then shininess, then transparency; ReadContents must take them in this order.
    m_ambient.WriteContents(stream);
    m_diffuse.WriteContents(stream);
    m_specular.WriteContents(stream);
    m_emissive.WriteContents(stream);
    stream->WriteSingle(m_shininess);
    stream->WriteSingle(m_transparency);
}

void ZuglMaterial::ReadContents(LcUReadStream *stream)
{
    m_ambient.ReadContents(stream);
    m_diffuse.ReadContents(stream);
    m_specular.ReadContents(stream);
    m_emissive.ReadContents(stream);
    m_shininess = stream->ReadSingle();
    m_transparency = stream->ReadSingle();
}

void ZuglMaterial::WriteContentsTK3(LcUWriteStream *) const {}
void ZuglMaterial::ReadContentsTK3(LcUReadStream *) {}
