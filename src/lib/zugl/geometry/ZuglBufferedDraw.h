// ZuglBufferedDraw: where one geometry's filled draw lies in the buffer
// objects of a context and where it is placed. Geometries whose draws agree
// on everything but their block (the buffer, the layout of a vertex, the
// arrays' kinds, the placement) set the same OpenGL state and pointers, so
// their index lists can go out together in one call (ZuglDrawRun). Filled
// by ZuglGeometry::GetBufferedDraw.
#pragma once

#include <cstdint>

struct ZuglVertexBuffer;

struct ZuglBufferedDraw
{
    // Arrays a vertex carries (as ZuglVertexBuffer's slots, indices left out).
    static constexpr int kNumArrays = 4;

    // The geometry's block, not owned: valid while the geometry keeps it.
    const ZuglVertexBuffer *m_block = nullptr;
    unsigned m_buffer = 0;
    int m_stride = 0;
    // Each array's first element counted from the buffer's start, -1 when
    // the array is not drawn.
    std::int64_t m_within[kNumArrays] = {-1, -1, -1, -1};
    // The arrays' kinds: vertex properties, 1 float RGB, 2 float RGBA or 3
    // byte RGBA colours (0 none), texture coordinates' components, colour
    // material and whether some colour is translucent.
    unsigned m_vertex_props = 0;
    int m_colour_kind = 0;
    int m_tex_components = 0;
    int m_colour_material = 0;
    int m_translucent = 0;
    // The model-view translation of the draw (ZuglContext::PlaceAt).
    double m_place[3] = {0.0, 0.0, 0.0};
    // The joined strip: its indices and their byte offset in the buffer,
    // their size (ZuglVertexBuffer::m_index_bytes) and the vertex 16-bit
    // indices count from.
    int m_index_count = 0;
    std::int64_t m_index_offset = 0;
    int m_index_bytes = 4;
    int m_base_vertex = 0;
    // The normals' kind in the block (ZuglVertexBuffer::m_byte_normals).
    int m_byte_normals = 0;

    // Whether this draw and other may go out in one call: equal in all but
    // the block and its indices.
    int CanRunWith(const ZuglBufferedDraw &other) const
    {
        if (m_buffer != other.m_buffer || m_stride != other.m_stride ||
            m_vertex_props != other.m_vertex_props || m_colour_kind != other.m_colour_kind ||
            m_tex_components != other.m_tex_components || m_colour_material != other.m_colour_material ||
            m_translucent != other.m_translucent || m_index_bytes != other.m_index_bytes ||
            m_byte_normals != other.m_byte_normals)
            return 0;
        for (int k = 0; k < kNumArrays; ++k)
            if (m_within[k] != other.m_within[k])
                return 0;
        return m_place[0] == other.m_place[0] && m_place[1] == other.m_place[1] &&
               m_place[2] == other.m_place[2];
    }
};
