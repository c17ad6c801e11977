// ZuglDrawRun: the joined strips of several geometries in one buffer, drawn
// in one call. A caller that has checked that the geometries' draws agree
// (ZuglBufferedDraw::CanRunWith) hands the run to the context
// (ZuglContext::SetDrawRun) and draws one of them: the strip set, finding
// its own arrays all sent from that buffer, draws the run's index lists in
// place of its own and marks the run drawn. When it cannot (its arrays were
// replaced for the draw, say generated texture coordinates), it draws only
// itself and the caller draws the others one by one.
#pragma once

struct ZuglDrawRun
{
    unsigned m_buffer = 0;
    // Index counts and byte offsets into the buffer, m_num of each.
    const int *m_counts = nullptr;
    const void *const *m_indices = nullptr;
    int m_num = 0;
    // The indices' size, and for 16-bit ones the base vertex of each.
    int m_index_bytes = 4;
    const int *m_base_vertices = nullptr;
    // Set by the draw that used the run.
    int m_drawn = 0;
};
