// ZuglVertexArrayContext: the flat, drawable view of a vertex array for one
// draw: raw pointers to its arrays, the element count, the vertex
// properties in use and which arrays the context itself owns. It sends the
// arrays to OpenGL as client arrays or vertex by vertex, and lets a caller
// substitute arrays (generated texture coordinates, lit colours) without
// touching the geometry. A value held on the stack for one call.
//
// Arrays set from a vertex array point into its data sets, which must
// outlive the context. Owned arrays must come from array new of their
// element type (float[] for texture coordinates, unsigned char[][4] for byte
// colours); the context frees them with delete[] when they are replaced or
// when it is destroyed.
#pragma once

#include <cstdint>

#include "state/ZuglContext.h"

class ZuglBufferPool;
class ZuglGeometry;
class ZuglVertexArray;
class ZuglVec2f;
class ZuglVec3f;
class ZuglVec4f;

// Where a vertex array's own arrays lie in the buffer objects of one OpenGL
// context, in one block of a shared buffer: its vertices interleaved (every
// array's element of a vertex side by side, m_stride bytes a vertex, the
// block starting on a whole vertex of the buffer), then its strips joined
// into one strip (see ZuglTriStripSet) as indices counted from the
// buffer's first vertex (or 16-bit ones counted from the block's, drawn from
// that base vertex), so that the draws of every block of a buffer with the
// same arrays set the same pointers. The coordinates were uploaded
// moved by m_baked (double precision, then rounded to float), so that
// geometry placed at its own offset draws at one translation with others.
// Which arrays were uploaded is kept by their addresses, so that a draw
// whose arrays were replaced (generated texture coordinates, lit colours)
// sends those from client memory.
struct ZuglVertexBuffer
{
    enum Slot
    {
        eCOORDS = 0,
        eNORMALS,
        eCOLORS,
        eTEXCOORDS, // texture unit 0
        eINDICES,   // the joined strip
        kNumSlots
    };
    ZuglBufferPool *m_pool = nullptr; // holds a count
    unsigned m_name = 0;              // the buffer holding the block
    std::int64_t m_block_offset = 0;
    std::int64_t m_bytes = 0;
    const void *m_source[kNumSlots] = {};
    // In the buffer: vertex 0's element of each array, the joined indices.
    std::int64_t m_offset[kNumSlots] = {};
    int m_stride = 0;      // bytes a vertex
    unsigned m_first = 0;  // the block's first vertex, counted from the buffer's start
    int m_count = 0;       // vertices uploaded
    int m_index_count = 0; // joined indices uploaded (eINDICES)
    // 4: 32-bit indices counted from the buffer's first vertex; 2: 16-bit
    // indices counted from the block's, drawn with m_first as base vertex
    // (a block of at most 65,536 vertices where the context has such draws).
    int m_index_bytes = 4;
    // 1 when the normals were uploaded as signed bytes (each component -1,
    // 0 or 1 exactly, which bytes hold without rounding): 4 bytes a vertex
    // instead of 12.
    int m_byte_normals = 0;
    // The tables the strip was joined from (m_source[eINDICES] the indices).
    int m_num_indices = 0;
    const void *m_lengths = nullptr;
    int m_num_strips = 0;
    double m_baked[3] = {0.0, 0.0, 0.0};
};

class ZuglVertexArrayContext
{
public:
    // Bits of which arrays the context frees.
    enum Owns : unsigned
    {
        eOWN_COORD3F = 0x1,
        eOWN_NORMAL3F = 0x4,
        eOWN_COLOR3F = 0x8,
        eOWN_COLOR4F = 0x10,
        eOWN_COLOR4UB = 0x20,
        eOWN_TEXCOORD = 0x100 // shifted left by the texture unit
    };
    static constexpr int kNumTextureUnits = 4;

    // Everything 0 or null.
    ZuglVertexArrayContext() = default;
    ~ZuglVertexArrayContext();
    ZuglVertexArrayContext(const ZuglVertexArrayContext &) = delete;
    ZuglVertexArrayContext &operator=(const ZuglVertexArrayContext &) = delete;

    // Points the context at the data sets of array for the properties in
    // props (1 normals, 2 colours, 4 texture coordinates). Only the exact
    // classes ZuglCoordSet3f, ZuglNormalSet3f, ZuglTexCoordSet2f and the three
    // concrete colour sets give arrays; another class of a present set sets
    // its vertex property without an array. Without a ZuglCoordSet3f the
    // array size is 0. An attribute array with fewer elements than the
    // coordinates is not used (as if of another class), so that nothing is
    // read beyond it. Nothing becomes owned.
    void SetVertexArray(const ZuglVertexArray *array, unsigned props);

    unsigned GetOwns() const { return m_owns; }
    unsigned GetVertexProps() const { return m_vertex_props; }
    // Replaces the vertex properties (for arrays set one by one to match
    // those another context was set to).
    void SetVertexProps(unsigned props) { m_vertex_props = props; }
    int GetArraySize() const { return m_array_size; }
    void SetArraySize(int size) { m_array_size = size; }
    ZuglContext::ColorMaterial GetColorMaterial() const { return m_color_material; }
    void SetColorMaterial(ZuglContext::ColorMaterial component) { m_color_material = component; }

    ZuglVec3f *GetCoord3f() const { return m_coord3f; }
    float *GetTexCoordf(int unit) const { return m_tex[unit].m_data; }
    ZuglVec2f *GetTexCoord2f(int unit) const { return reinterpret_cast<ZuglVec2f *>(m_tex[unit].m_data); }
    int GetTexCoordNumComponents(int unit) const { return m_tex[unit].m_components; }
    ZuglVec3f *GetNormal3f() const { return m_normal3f; }
    ZuglVec3f *GetColor3f() const { return m_color3f; }
    ZuglVec4f *GetColor4f() const { return m_color4f; }
    unsigned char (*GetColor4ub() const)[4] { return m_color4ub; }

    // The copy saved by PushArrays.
    unsigned GetOrigOwns() const { return m_orig.m_owns; }
    ZuglVec3f *GetOrigCoord3f() const { return m_orig.m_coord3f; }
    float *GetOrigTexCoordf(int unit) const { return m_orig.m_tex[unit].m_data; }
    ZuglVec3f *GetOrigNormal3f() const { return m_orig.m_normal3f; }
    ZuglVec3f *GetOrigColor3f() const { return m_orig.m_color3f; }
    ZuglVec4f *GetOrigColor4f() const { return m_orig.m_color4f; }
    unsigned char (*GetOrigColor4ub() const)[4] { return m_orig.m_color4ub; }

    // Setters that may pass ownership: each frees the array it replaces when
    // that was owned, stores the pointer and sets or clears its owns bit.
    // The normal, colour and texture setters set their vertex property for a
    // non-null pointer and clear it for null; the coordinate setter leaves
    // the properties alone.
    void SetCoord3f(ZuglVec3f *coords, int owned);
    void SetNormal3f(ZuglVec3f *normals, int owned);
    void SetColor3f(ZuglVec3f *colours, int owned);
    void SetColor4f(ZuglVec4f *colours, int owned);
    void SetColor4ub(unsigned char (*colours)[4], int owned);
    void SetTexCoordf(float *data, int components, int owned, int unit);
    void SetTexCoord2f(ZuglVec2f *data, int owned, int unit);
    // Forms that never own.
    void SetCoord3f(const ZuglVec3f *coords) { SetCoord3f(const_cast<ZuglVec3f *>(coords), 0); }
    void SetNormal3f(const ZuglVec3f *normals) { SetNormal3f(const_cast<ZuglVec3f *>(normals), 0); }
    void SetColor3f(const ZuglVec3f *colours) { SetColor3f(const_cast<ZuglVec3f *>(colours), 0); }
    void SetColor4f(const ZuglVec4f *colours) { SetColor4f(const_cast<ZuglVec4f *>(colours), 0); }
    void SetColor4ub(const unsigned char (*colours)[4])
    {
        SetColor4ub(const_cast<unsigned char(*)[4]>(colours), 0);
    }
    void SetTexCoord2f(const ZuglVec2f *data, int unit)
    {
        SetTexCoord2f(const_cast<ZuglVec2f *>(data), 0, unit);
    }

    // The buffers holding this context's arrays (may be null): SendGLArrays
    // sends an array that was uploaded there from the buffer, the rest from
    // client memory. Not owned.
    void SetBuffers(const ZuglVertexBuffer *buffers) { m_buffers = buffers; }
    const ZuglVertexBuffer *GetBuffers() const { return m_buffers; }
    // Whether the arrays sent from the buffers are pointed at from the
    // buffer's first vertex (for indices counted from there, as the joined
    // strip's are) rather than from the block's (for the geometry's own
    // indices); 0 at first.
    void SetFromBufferStart(int on) { m_from_buffer_start = on; }
    int IsFromBufferStart() const { return m_from_buffer_start; }
    // Whether the buffers are set and every array the context holds now was
    // uploaded there, so that nothing would be sent from client memory.
    int IsAllFromBuffers() const;

    // Saves the arrays, then hides normals unless props has 1, all texture
    // units unless it has 4 and the colours unless it has 2. Owned arrays
    // stay owned. Pushes do not nest.
    void PushArrays(unsigned props);
    // Restores what PushArrays saved.
    void PopArrays();

    // Hides the arrays the context will not use for this geometry (the
    // result of its BeginGeometry), then with client vertex arrays sends
    // them and locks them. The geometry (may be null) says whether its
    // colours are translucent, which the context blends.
    void BeginGL(const ZuglGeometry *geometry, ZuglContext *ctx);
    // The same with the colours' translucency given.
    void BeginGLTranslucent(int translucentColors, ZuglContext *ctx);
    // Unlocks (with client vertex arrays) and restores the hidden arrays.
    void EndGL(const ZuglGeometry *geometry, ZuglContext *ctx);

    // Points OpenGL's client arrays at this context's arrays (colours,
    // normals, texture units, coordinates), disabling those it lacks; the
    // switches go through the context's cache, so a run of geometry with the
    // same arrays switches nothing. The array buffer binding is 0 again
    // afterwards.
    void SendGLArrays(ZuglContext *ctx) const;
    // Sends vertex index in immediate mode: texture unit 0, colour, normal,
    // then the coordinate, each when its array is set.
    void SendGLVertex(ZuglContext *ctx, int index) const;

private:
    struct TexUnit
    {
        float *m_data = nullptr;
        int m_components = 0;
    };
    struct Saved
    {
        unsigned m_owns = 0;
        ZuglVec3f *m_coord3f = nullptr;
        TexUnit m_tex[kNumTextureUnits];
        ZuglVec3f *m_normal3f = nullptr;
        ZuglVec3f *m_color3f = nullptr;
        ZuglVec4f *m_color4f = nullptr;
        unsigned char (*m_color4ub)[4] = nullptr;
    };

    void DeleteOwned();

    unsigned m_owns = 0;
    unsigned m_vertex_props = 0;
    int m_array_size = 0;
    ZuglContext::ColorMaterial m_color_material = 0;
    ZuglVec3f *m_coord3f = nullptr;
    TexUnit m_tex[kNumTextureUnits];
    ZuglVec3f *m_normal3f = nullptr;
    ZuglVec3f *m_color3f = nullptr;
    ZuglVec4f *m_color4f = nullptr;
    unsigned char (*m_color4ub)[4] = nullptr;
    Saved m_orig;
    const ZuglVertexBuffer *m_buffers = nullptr;
    int m_from_buffer_start = 0;
};
