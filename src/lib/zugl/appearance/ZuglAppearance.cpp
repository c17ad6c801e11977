// Appearance: the present parts, their equality, stream form and sending to
// OpenGL.
#include "appearance/ZuglAppearance.h"

#include <GL/gl.h>

#include "appearance/ZuglMaterial.h"
#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Keeps a bit mask beside the stored values, and the mask decides which values count when
// appearances are compared or sent. A value whose bit is clear may hold anything and is ignored
// there. Copy and ReadContents both hand their material to SetMaterial, which takes the new
// reference, releases the old one and keeps the material bit in step. The stream form starts with
// the mask, which tells the reader what follows.
int ZuglAppearance::m_class_type = 0;

int ZuglAppearance::Initialise()
{
    // The node base starts first because its class type is passed as the parent when this class is
    // registered; Terminate undoes the steps in reverse.
    ZuglNode::Initialise();
    ZuglMaterial::Initialise();
    RegisterSubClass(&m_class_type, "ZuglAppearance", ZuglNode::GetClassType(), &ZuglCreateStub);
    return 1;
}

int ZuglAppearance::Terminate()
{
    UnregisterSubClass(&m_class_type);
    ZuglMaterial::Terminate();
    ZuglNode::Terminate();
    return 1;
}

int ZuglAppearance::IsInitialised()
{
    return IsTypeValid(m_class_type);
}

int ZuglAppearance::GetType() const
{
    return m_class_type;
}

ZuglAppearance::ZuglAppearance() = default;

ZuglAppearance::~ZuglAppearance()
{
    if (HasPart(eMATERIAL) && m_material)
        m_material->Unref();
}

void *ZuglAppearance::operator new(std::size_t size) noexcept
{
    // As this operator is noexcept, a null from Alloc makes the new expression yield null without
    // running the constructor, which is why callers test the result.
    return LcUMemory::Alloc((unsigned)size, 4);
}

void ZuglAppearance::operator delete(void *p, std::size_t size)
{
    LcUMemory::Dealloc(p, (unsigned)size, 4);
}

void *ZuglAppearance::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglAppearance *appearance = new ZuglAppearance;
    // The cast fixes which address goes into the void pointer: the ZuglNode part's. Whoever
    // receives it must convert it back to ZuglNode first.
    return appearance ? static_cast<ZuglNode *>(appearance) : nullptr;
}

void ZuglAppearance::SetMaterial(ZuglMaterial *material)
{
    // Setting the material already held leaves its reference count alone.
    if (HasPart(eMATERIAL) && m_material == material)
        return;
    // A pointer under a clear bit counts as not held, so it is not released here.
    ZuglMaterial *old = HasPart(eMATERIAL) ? m_material : nullptr;
    m_material = material;
    if (material) {
        material->Ref();
        AddPart(eMATERIAL);
    } else {
        RemovePart(eMATERIAL);
    }
    // Released after the new one is held: the two may share a holder.
    if (old)
        old->Unref();
}

int ZuglAppearance::IsTransparent() const
{
    return HasPart(eMATERIAL) && m_material && m_material->GetTransparency() > 0.0f;
}

int ZuglAppearance::Equals(const ZuglAppearance *other) const
{
    // Comparing whole masks settles parts present on one side only, and also eNO_VERTEX_COLOR,
    // which has no value besides its bit. After this, testing this object's bits covers both.
    if (m_parts != other->m_parts)
        return 0;
    if (HasPart(eMATERIAL) && m_material != other->m_material &&
        !(m_material && other->m_material && m_material->Equals(other->m_material)))
        return 0;
    if (HasPart(eLIGHTING) && m_lighting != other->m_lighting)
        return 0;
    if (HasPart(eSHADE_MODEL) && m_shade_model != other->m_shade_model)
        return 0;
    if (HasPart(ePOLYGON_MODE) && m_polygon_mode != other->m_polygon_mode)
        return 0;
    return 1;
}

int ZuglAppearance::EqualsImpl(const ZuglNode *) const
{
    return 0;
}

ZuglAppearance *ZuglAppearance::Copy() const
{
    ZuglAppearance *copy = new ZuglAppearance;
    if (!copy)
        return nullptr;
    // The material bit is held back so that SetMaterial finds no old material in the copy and sets
    // the bit itself. If copying the material yields null, the copy ends up without that part.
    copy->m_parts = m_parts & ~(unsigned)eMATERIAL;
    copy->m_lighting = m_lighting;
    copy->m_shade_model = m_shade_model;
    copy->m_polygon_mode = m_polygon_mode;
    if (HasPart(eMATERIAL) && m_material)
        copy->SetMaterial(m_material->Copy());
    return copy;
}

void ZuglAppearance::SendGL() const
{
    // An absent part makes no OpenGL call, so the state set before stays in force.
    if (HasPart(eMATERIAL) && m_material)
        m_material->SendGL();
    if (HasPart(eLIGHTING)) {
        if (m_lighting)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
    }
    if (HasPart(eSHADE_MODEL))
        glShadeModel(m_shade_model);
    if (HasPart(ePOLYGON_MODE))
        glPolygonMode(GL_FRONT_AND_BACK, m_polygon_mode);
}

unsigned ZuglAppearance::InternalSizeOf() const
{
    return (unsigned)sizeof(ZuglAppearance);
}

std::uint64_t ZuglAppearance::ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const
{
    std::uint64_t size = ZuglNode::ExternalSizeOf(visited, type, location);
    if (HasPart(eMATERIAL) && m_material)
        size += m_material->CalcSizeOf(visited, type, location);
    return size;
}

// The polygon mode is stored under the lighting part, not under its own:
// that is the layout documents have always had.
void ZuglAppearance::WriteContents(LcUWriteStream *stream) const
{
    // The order here must match ReadContents. A mask of 6 (lighting and shade model) is followed
    // by lighting, shade model and polygon mode; a mask of 8 (polygon mode alone) is followed by
    // nothing.
    stream->WriteBitfield(m_parts & eALL_PARTS);
    if (HasPart(eMATERIAL))
        ZuglNode::Write(stream, m_material);
    if (HasPart(eLIGHTING))
        stream->WriteBoolean(m_lighting);
    if (HasPart(eSHADE_MODEL))
        stream->WriteEnum(m_shade_model);
    if (HasPart(eLIGHTING))
        stream->WriteEnum(m_polygon_mode);
}

void ZuglAppearance::ReadContents(LcUReadStream *stream)
{
    // Must come before the mask is overwritten: the old material bit is what tells SetMaterial
    // there is a reference to release.
    SetMaterial(nullptr);
    m_parts = stream->ReadBitfield() & eALL_PARTS;
    if (HasPart(eMATERIAL)) {
        // SetMaterial decides by the part bit: clear it first.
        RemovePart(eMATERIAL);
        m_material = nullptr;
        ZuglNode *node = ZuglNode::ReadChecked(stream, ZuglMaterial::GetClassType());
        // A null node leaves the appearance without a material part, since SetMaterial then clears
        // the bit.
        SetMaterial(static_cast<ZuglMaterial *>(node));
    }
    if (HasPart(eLIGHTING))
        m_lighting = stream->ReadBoolean();
    if (HasPart(eSHADE_MODEL))
        m_shade_model = stream->ReadEnum();
    // Read even when the polygon mode bit is clear, because the writer stores it whenever lighting
    // is present; skipping it would shift every later read.
    if (HasPart(eLIGHTING))
        m_polygon_mode = stream->ReadEnum();
    else if (HasPart(ePOLYGON_MODE)) {
        // The stream holds no polygon mode for this part: rather than claim
        // a mode it does not know (0 is no mode at all), the appearance
        // leaves the polygon mode to what it is drawn over.
        RemovePart(ePOLYGON_MODE);
        m_polygon_mode = 0;
    }
}

void ZuglAppearance::WriteContentsTK3(LcUWriteStream *) const {}
void ZuglAppearance::ReadContentsTK3(LcUReadStream *) {}
