#pragma once
// ZuglTextGlyph2D: a glyph's metrics and the display list that draws it.
//
// The list draws the glyph as a bitmap at the current raster position and
// advances the raster position by the glyph's advance. It belongs to the
// OpenGL context that was current when it was made; copies share it.

#include <cstddef>

#include "text/ZuglTextGlyph.h"

class ZuglTextGlyph2D : public ZuglTextGlyph
{
public:
    // Deletes the display list (glDeleteLists) unless contextGone is non-zero,
    // when the list went with its context; the name becomes 0 either way.
    void ClearOpenGLState(int contextGone);

    // From the sized allocator; null when memory is exhausted.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *p, std::size_t size) noexcept;

    unsigned m_list = 0;
};
