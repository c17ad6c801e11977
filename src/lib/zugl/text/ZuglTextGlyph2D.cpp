// A glyph's display list, released with or without its context.
#include "text/ZuglTextGlyph2D.h"

#include <GL/gl.h>

#include "memory/LcUMemory.h"

void ZuglTextGlyph2D::ClearOpenGLState(int contextGone)
{
    if (m_list && !contextGone)
        glDeleteLists(m_list, 1);
    m_list = 0;
}

void *ZuglTextGlyph2D::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc(unsigned(size), 4);
}

void ZuglTextGlyph2D::operator delete(void *p, std::size_t size) noexcept
{
    LcUMemory::Dealloc(p, unsigned(size), 4);
}
