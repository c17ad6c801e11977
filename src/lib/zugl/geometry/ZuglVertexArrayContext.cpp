// The flat view of a vertex array for one draw: array pointers with
// optional ownership, hiding arrays for a draw, and sending them to OpenGL.
#include "geometry/ZuglVertexArrayContext.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "geometry/ZuglVertexArray.h"
#include "value/ZuglVec2f.h"
#include "value/ZuglVec3f.h"
#include "value/ZuglVec4f.h"
#include "vertex/ZuglColorSet3f.h"
#include "vertex/ZuglColorSet4f.h"
#include "vertex/ZuglColorSet4ub.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"
#include "vertex/ZuglTexCoordSet2f.h"

namespace
{

// Exactly of class T (not of a subclass or another class of the family).
template <typename T>
const T *ExactSet(const ZuglNode *set)
{
    // The exact type test means a class derived from T also gives null, as does a null set, so the
    // cast applies only to T itself. SetVertexArray treats such a set as having no array it can
    // read.
    return set && set->GetType() == T::GetClassType() ? static_cast<const T *>(set) : nullptr;
}

} // namespace

ZuglVertexArrayContext::~ZuglVertexArrayContext()
{
    DeleteOwned();
}

// Frees by ownership bit, so a borrowed array is left alone and an owned one must come from new[].
// The pointers themselves are not cleared: the caller must overwrite them, as SetVertexArray does,
// or be going away, as in the destructor. Clearing m_owns at the end keeps a later call from
// deleting the same arrays again.
void ZuglVertexArrayContext::DeleteOwned()
{
    if (m_owns & eOWN_COORD3F)
        delete[] m_coord3f;
    if (m_owns & eOWN_NORMAL3F)
        delete[] m_normal3f;
    if (m_owns & eOWN_COLOR3F)
        delete[] m_color3f;
    if (m_owns & eOWN_COLOR4F)
        delete[] m_color4f;
    if (m_owns & eOWN_COLOR4UB)
        delete[] m_color4ub;
    for (int unit = 0; unit < kNumTextureUnits; ++unit) {
        if (m_owns & (eOWN_TEXCOORD << unit))
            delete[] m_tex[unit].m_data;
    }
    m_owns = 0;
}

// Points this context at the arrays of the sets without copying them. props selects the attributes
// to take; coordinates are taken regardless. The sets must keep their storage in place while the
// context is in use, because a reallocated array would leave a stale pointer here.
void ZuglVertexArrayContext::SetVertexArray(const ZuglVertexArray *array, unsigned props)
{
    // Must come before the pointers below are overwritten, since they are the only record of the
    // owned arrays. It also leaves m_owns at 0, which marks everything taken from the sets as
    // borrowed; the const_casts below therefore do not lead to a delete of a set's data.
    DeleteOwned();
    for (TexUnit &unit : m_tex)
        unit = TexUnit();
    m_normal3f = nullptr;
    m_color3f = nullptr;
    m_color4f = nullptr;
    m_color4ub = nullptr;
    m_vertex_props = 0;

    const ZuglCoordSet3f *coords = ExactSet<ZuglCoordSet3f>(array->GetCoordSet());
    // Without readable coordinates the context is empty: size 0, no attribute pointers and no
    // property bits, whatever other sets the array has.
    if (!coords) {
        m_coord3f = nullptr;
        m_array_size = 0;
        return;
    }
    m_coord3f = const_cast<ZuglVec3f *>(coords->Coord().GetData());
    m_array_size = coords->Coord().GetNum();
    const int n = m_array_size;

    // An attribute array shorter than the coordinates is not used: drawing
    // and the sinks read one element per coordinate.
    const ZuglColorSet *colours = array->GetColorSet();
    if (colours && (props & ZuglContext::eCOLORS)) {
        m_color_material = colours->GetColorMaterial();
        // The bit records that a colour set is present and asked for, not that a pointer was
        // found. With 100 coordinates and 99 colours the bit is set while the three colour
        // pointers stay null, so code that needs the data tests the pointers, as
        // BeginGLTranslucent does. Normals and texture coordinates below work the same way.
        m_vertex_props |= ZuglContext::eCOLORS;
        if (const ZuglColorSet3f *c3 = ExactSet<ZuglColorSet3f>(colours)) {
            if (c3->Color().GetNum() >= n)
                m_color3f = const_cast<ZuglVec3f *>(c3->Color().GetData());
        } else if (const ZuglColorSet4f *c4 = ExactSet<ZuglColorSet4f>(colours)) {
            if (c4->Color().GetNum() >= n)
                m_color4f = const_cast<ZuglVec4f *>(c4->Color().GetData());
        } else if (const ZuglColorSet4ub *ub = ExactSet<ZuglColorSet4ub>(colours)) {
            // The cast views each ZuglColor4ub as four consecutive bytes, which is the layout
            // SendGLArrays describes with size 4, GL_UNSIGNED_BYTE and stride 4.
            if (ub->Color().GetNum() >= n)
                m_color4ub =
                    reinterpret_cast<unsigned char(*)[4]>(const_cast<ZuglColor4ub *>(ub->Color().GetData()));
        }
    } else {
        m_color_material = 0;
    }

    const ZuglNormalSet *normals = array->GetNormalSet();
    if (normals && (props & ZuglContext::eNORMALS)) {
        m_vertex_props |= ZuglContext::eNORMALS;
        const ZuglNormalSet3f *n3 = ExactSet<ZuglNormalSet3f>(normals);
        if (n3 && n3->Normal().GetNum() >= n)
            m_normal3f = const_cast<ZuglVec3f *>(n3->Normal().GetData());
    }

    const ZuglTexCoordSet *tex = array->GetTexCoordSet();
    if (tex && (props & ZuglContext::eTEXCOORDS)) {
        m_vertex_props |= ZuglContext::eTEXCOORDS;
        const ZuglTexCoordSet2f *t2 = ExactSet<ZuglTexCoordSet2f>(tex);
        if (t2 && t2->Coord().GetNum() >= n) {
            // The vectors are viewed as one flat float array, two floats a vertex, so vertex i
            // starts at float 2 * i. Only unit 0 is filled from a set; other units get data
            // through SetTexCoordf.
            m_tex[0].m_data = const_cast<float *>(t2->Coord().GetData()->GetValue());
            m_tex[0].m_components = 2;
        }
    }
}

// m_array_size is left as it is, so a replacement must hold at least that many coordinates.
void ZuglVertexArrayContext::SetCoord3f(ZuglVec3f *coords, int owned)
{
    // Passing the pointer already held changes only who owns it: the array is kept, and owned
    // decides whether it is deleted later. The other setters follow the same rule.
    if ((m_owns & eOWN_COORD3F) && m_coord3f != coords)
        delete[] m_coord3f;
    m_coord3f = coords;
    m_owns = owned ? (m_owns | eOWN_COORD3F) : (m_owns & ~eOWN_COORD3F);
}

void ZuglVertexArrayContext::SetNormal3f(ZuglVec3f *normals, int owned)
{
    if ((m_owns & eOWN_NORMAL3F) && m_normal3f != normals)
        delete[] m_normal3f;
    m_normal3f = normals;
    m_owns = owned ? (m_owns | eOWN_NORMAL3F) : (m_owns & ~eOWN_NORMAL3F);
    m_vertex_props =
        normals ? (m_vertex_props | ZuglContext::eNORMALS) : (m_vertex_props & ~ZuglContext::eNORMALS);
}

// Changes only this colour format. SendGLArrays and SendGLVertex take 3f before 4f before 4ub, so
// an array of a later format is not drawn while an earlier one is still set. To change format,
// clear the old one first and then set the new one: clearing drops the eCOLORS bit, and setting
// puts it back.
void ZuglVertexArrayContext::SetColor3f(ZuglVec3f *colours, int owned)
{
    if ((m_owns & eOWN_COLOR3F) && m_color3f != colours)
        delete[] m_color3f;
    m_color3f = colours;
    m_owns = owned ? (m_owns | eOWN_COLOR3F) : (m_owns & ~eOWN_COLOR3F);
    m_vertex_props =
        colours ? (m_vertex_props | ZuglContext::eCOLORS) : (m_vertex_props & ~ZuglContext::eCOLORS);
}

void ZuglVertexArrayContext::SetColor4f(ZuglVec4f *colours, int owned)
{
    if ((m_owns & eOWN_COLOR4F) && m_color4f != colours)
        delete[] m_color4f;
    m_color4f = colours;
    m_owns = owned ? (m_owns | eOWN_COLOR4F) : (m_owns & ~eOWN_COLOR4F);
    m_vertex_props =
        colours ? (m_vertex_props | ZuglContext::eCOLORS) : (m_vertex_props & ~ZuglContext::eCOLORS);
}

void ZuglVertexArrayContext::SetColor4ub(unsigned char (*colours)[4], int owned)
{
    if ((m_owns & eOWN_COLOR4UB) && m_color4ub != colours)
        delete[] m_color4ub;
    m_color4ub = colours;
    m_owns = owned ? (m_owns | eOWN_COLOR4UB) : (m_owns & ~eOWN_COLOR4UB);
    m_vertex_props =
        colours ? (m_vertex_props | ZuglContext::eCOLORS) : (m_vertex_props & ~ZuglContext::eCOLORS);
}

void ZuglVertexArrayContext::SetTexCoordf(float *data, int components, int owned, int unit)
{
    // A unit out of range is ignored, and data is then not taken over even when owned is set.
    if (unit < 0 || unit >= kNumTextureUnits)
        return;
    // Each unit has its own ownership bit, counted up from eOWN_TEXCOORD: unit 2 uses
    // eOWN_TEXCOORD shifted left by 2. DeleteOwned uses the same mapping.
    const unsigned bit = eOWN_TEXCOORD << unit;
    if ((m_owns & bit) && m_tex[unit].m_data != data)
        delete[] m_tex[unit].m_data;
    m_tex[unit].m_data = data;
    m_tex[unit].m_components = data ? components : 0;
    m_owns = owned ? (m_owns | bit) : (m_owns & ~bit);
    m_vertex_props =
        data ? (m_vertex_props | ZuglContext::eTEXCOORDS) : (m_vertex_props & ~ZuglContext::eTEXCOORDS);
}

void ZuglVertexArrayContext::SetTexCoord2f(ZuglVec2f *data, int owned, int unit)
{
    SetTexCoordf(data ? data->GetValue() : nullptr, 2, owned, unit);
}

// Saves the arrays, then nulls the pointers of attributes not in props, so that the sending code
// skips them. There is one save slot, so pushes do not nest: a second push before PopArrays would
// save the hidden state over the real one. The arrays should not be replaced in between either,
// because PopArrays puts the saved pointers and ownership bits back.
void ZuglVertexArrayContext::PushArrays(unsigned props)
{
    m_orig.m_owns = m_owns;
    m_orig.m_coord3f = m_coord3f;
    for (int unit = 0; unit < kNumTextureUnits; ++unit)
        m_orig.m_tex[unit] = m_tex[unit];
    m_orig.m_normal3f = m_normal3f;
    m_orig.m_color3f = m_color3f;
    m_orig.m_color4f = m_color4f;
    m_orig.m_color4ub = m_color4ub;
    if (!(props & ZuglContext::eNORMALS))
        m_normal3f = nullptr;
    if (!(props & ZuglContext::eTEXCOORDS)) {
        for (TexUnit &unit : m_tex)
            unit = TexUnit();
    }
    if (!(props & ZuglContext::eCOLORS)) {
        m_color3f = nullptr;
        m_color4f = nullptr;
        m_color4ub = nullptr;
    }
}

void ZuglVertexArrayContext::PopArrays()
{
    m_owns = m_orig.m_owns;
    m_coord3f = m_orig.m_coord3f;
    for (int unit = 0; unit < kNumTextureUnits; ++unit)
        m_tex[unit] = m_orig.m_tex[unit];
    m_normal3f = m_orig.m_normal3f;
    m_color3f = m_orig.m_color3f;
    m_color4f = m_orig.m_color4f;
    m_color4ub = m_orig.m_color4ub;
}

void ZuglVertexArrayContext::BeginGL(const ZuglGeometry *geometry, ZuglContext *ctx)
{
    // The geometry is asked about translucency only when a colour array is present; a null
    // geometry counts as opaque.
    const int colours = m_color3f || m_color4f || m_color4ub;
    BeginGLTranslucent(colours && geometry && geometry->HasTranslucentColors(), ctx);
}

void ZuglVertexArrayContext::BeginGLTranslucent(int translucentColors, ZuglContext *ctx)
{
    const int colours = m_color3f || m_color4f || m_color4ub;
    // BeginGeometry returns the attributes this draw is to use, and PushArrays hides the rest. The
    // push happens with or without vertex array support, so each begin needs its EndGL to bring
    // the arrays back.
    PushArrays(ctx->BeginGeometry(m_vertex_props, m_color_material, colours && translucentColors));
    if (ctx->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS) {
        // The pointers have to be set before the lock, which applies to the arrays enabled at that
        // moment.
        SendGLArrays(ctx);
        // Locking lets the driver keep client arrays; buffers are kept anyway.
        if (!m_buffers)
            ctx->LockArraysEXT(0, m_array_size);
    }
}

void ZuglVertexArrayContext::EndGL(const ZuglGeometry *, ZuglContext *ctx)
{
    // Repeats the condition of the lock in BeginGLTranslucent, so m_buffers and the feature bits
    // must not change between begin and end, or lock and unlock no longer pair up.
    if ((ctx->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS) && !m_buffers)
        ctx->UnlockArraysEXT();
    PopArrays();
}

// Tells whether a draw would read nothing from client memory. An array counts as uploaded when its
// pointer equals the source the block recorded for that slot; a missing or hidden array does not
// count against it.
int ZuglVertexArrayContext::IsAllFromBuffers() const
{
    if (!m_buffers)
        return 0;
    const void *colours = m_color3f   ? static_cast<const void *>(m_color3f)
                          : m_color4f ? static_cast<const void *>(m_color4f)
                                      : static_cast<const void *>(m_color4ub);
    // The order must match the slot numbers of ZuglVertexBuffer, because entry k is compared with
    // m_source[k]. The assertion checks only the number of entries.
    const void *const data[] = {m_coord3f, m_normal3f, colours, m_tex[0].m_data};
    static_assert(sizeof data / sizeof data[0] == ZuglVertexBuffer::eINDICES, "one array a slot");
    for (int k = 0; k < ZuglVertexBuffer::eINDICES; ++k)
        if (data[k] && data[k] != m_buffers->m_source[k])
            return 0;
    // The block has a slot for unit 0 only, so data on any higher unit comes from client memory.
    for (int unit = 1; unit < kNumTextureUnits; ++unit)
        if (m_tex[unit].m_data)
            return 0;
    return 1;
}

void ZuglVertexArrayContext::SendGLArrays(ZuglContext *ctx) const
{
    // Each array as the pointer call would give it: the array buffer bound
    // (an uploaded array is given as its offset there, any other as its
    // address), size, type and stride.
    ZuglContext::ArrayPointers pointers;
    auto describe = [&](int index, const void *data, int slot, int size, unsigned type, int bytes) {
        std::uintptr_t buffer = 0;
        std::uintptr_t pointer = reinterpret_cast<std::uintptr_t>(data);
        int stride = bytes;
        if (m_buffers && slot >= 0 && data == m_buffers->m_source[slot]) {
            buffer = m_buffers->m_name;
            // m_offset is where this block's first vertex lies in the buffer. When indices count
            // from the start of the buffer instead, the pointer moves back by m_first vertices:
            // with offset 2412, m_first 100 and stride 24 it becomes 12, and index 100 again reads
            // at 12 + 2400 = 2412.
            std::int64_t at = m_buffers->m_offset[slot];
            if (m_from_buffer_start)
                at -= std::int64_t(m_buffers->m_first) * m_buffers->m_stride;
            pointer = std::uintptr_t(at);
            stride = m_buffers->m_stride;
        }
        std::uintptr_t *w = &pointers.m_words[3 * index];
        w[0] = buffer;
        w[1] = pointer;
        // Packs size from bit 48, type from bit 16 and stride in the low 16 bits, so one compare
        // covers all three. Three floats (GL_FLOAT is 0x1406) at stride 12 give
        // 0x000300001406000C. The lambda at() below takes the stride back out with 0xFFFF, so a
        // stride must fit in 16 bits.
        w[2] = (std::uintptr_t(size) << 48) | (std::uintptr_t(type) << 16) | std::uintptr_t(stride);
    };
    enum
    {
        kColours = 0,
        kNormals = 1,
        kCoords = 2,
        kTex = 3
    };
    if (m_color3f)
        describe(kColours, m_color3f, ZuglVertexBuffer::eCOLORS, 3, GL_FLOAT, 12);
    else if (m_color4f)
        describe(kColours, m_color4f, ZuglVertexBuffer::eCOLORS, 4, GL_FLOAT, 16);
    else if (m_color4ub)
        describe(kColours, m_color4ub, ZuglVertexBuffer::eCOLORS, 4, GL_UNSIGNED_BYTE, 4);
    // Normals uploaded as bytes are sent as such from the block.
    const int byteNormals = m_normal3f && m_buffers && m_buffers->m_byte_normals &&
                            m_normal3f == m_buffers->m_source[ZuglVertexBuffer::eNORMALS];
    // The 12 bytes given here matter only for client normals, which are floats; byte normals come
    // from the block and take its stride.
    if (m_normal3f)
        describe(kNormals, m_normal3f, ZuglVertexBuffer::eNORMALS, 3, byteNormals ? GL_BYTE : GL_FLOAT, 12);
    int units = ctx->GetMaxTextureUnitsARB();
    if (units > kNumTextureUnits)
        units = kNumTextureUnits;
    for (int unit = 0; unit < units; ++unit)
        if (m_tex[unit].m_data)
            describe(kTex + unit, m_tex[unit].m_data, unit == 0 ? int(ZuglVertexBuffer::eTEXCOORDS) : -1,
                     m_tex[unit].m_components, GL_FLOAT, 4 * m_tex[unit].m_components);
    if (m_coord3f)
        describe(kCoords, m_coord3f, ZuglVertexBuffer::eCOORDS, 3, GL_FLOAT, 12);

    // Absent arrays are sent as off too. An array left enabled by an earlier draw would otherwise
    // be read through its old pointer.
    ctx->SendClientArray(ZuglContext::eCLIENT_COLORS, m_color3f || m_color4f || m_color4ub);
    ctx->SendClientArray(ZuglContext::eCLIENT_NORMALS, m_normal3f != nullptr);
    for (int unit = 0; unit < units; ++unit)
        ctx->SendClientArray(ZuglContext::eCLIENT_TEXCOORDS + unit, m_tex[unit].m_data != nullptr);
    ctx->SendClientArray(ZuglContext::eCLIENT_COORDS, m_coord3f != nullptr);
    // A zero result skips the pointer calls; the enable states above have been sent by then in
    // either case.
    if (!ctx->SendArrayPointers(pointers))
        return;

    // The array buffer bound while the pointers are set; 0 again afterwards.
    unsigned bound = 0;
    auto at = [&](int index, int *stride) -> const void * {
        const std::uintptr_t *w = &pointers.m_words[3 * index];
        const unsigned want = unsigned(w[0]);
        // OpenGL ties a pointer to the buffer bound when the pointer call is made, so client
        // arrays need buffer 0. Binding only on a change keeps calls few: colours and normals from
        // buffer 7 followed by client coordinates bind 7 once, then 0. This relies on no array
        // buffer being bound on entry.
        if (want != bound) {
            ctx->BindBufferARB(GL_ARRAY_BUFFER_ARB, want);
            bound = want;
        }
        *stride = int(w[2] & 0xFFFF);
        return reinterpret_cast<const void *>(w[1]);
    };
    int stride = 0;
    if (m_color3f || m_color4f || m_color4ub) {
        const void *p = at(kColours, &stride);
        if (m_color3f)
            glColorPointer(3, GL_FLOAT, stride, p);
        else if (m_color4f)
            glColorPointer(4, GL_FLOAT, stride, p);
        else
            glColorPointer(4, GL_UNSIGNED_BYTE, stride, p);
    }
    if (m_normal3f) {
        const void *p = at(kNormals, &stride);
        glNormalPointer(byteNormals ? GL_BYTE : GL_FLOAT, stride, p);
    }
    for (int unit = 0; unit < units; ++unit) {
        if (m_tex[unit].m_data) {
            const void *p = at(kTex + unit, &stride);
            // glTexCoordPointer acts on the active client unit, so the unit is selected first.
            ctx->SendClientActiveTexture(unit);
            glTexCoordPointer(m_tex[unit].m_components, GL_FLOAT, stride, p);
        }
    }
    if (m_coord3f) {
        const void *p = at(kCoords, &stride);
        glVertexPointer(3, GL_FLOAT, stride, p);
    }
    if (bound)
        ctx->BindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

// Sends one vertex in immediate mode, with texture coordinates for unit 0 only. i is not checked
// and must lie within the arrays.
void ZuglVertexArrayContext::SendGLVertex(ZuglContext *, int i) const
{
    if (const float *tex = m_tex[0].m_data) {
        const int n = m_tex[0].m_components;
        const float *t = tex + (long)i * n;
        switch (n) {
        case 1:
            glTexCoord1f(t[0]);
            break;
        case 2:
            glTexCoord2fv(t);
            break;
        case 3:
            glTexCoord3fv(t);
            break;
        case 4:
            glTexCoord4fv(t);
            break;
        default:
            break;
        }
    }
    if (m_color3f)
        glColor3fv(m_color3f[i].GetValue());
    else if (m_color4f)
        glColor4fv(m_color4f[i].v);
    else if (m_color4ub)
        glColor4ubv(m_color4ub[i]);
    if (m_normal3f)
        glNormal3fv(m_normal3f[i].GetValue());
    // The position goes last because glVertex emits the vertex with the attributes current at that
    // moment; anything sent after it would apply to the next vertex.
    if (m_coord3f)
        glVertex3fv(m_coord3f[i].GetValue());
}
