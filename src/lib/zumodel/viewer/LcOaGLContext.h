// LcOaGLContext: the rendering context through which core shapes draw: the
// drawing layer's context, the render offset (minus the camera position,
// added to every translation in double precision), the highlight
// appearance and the viewer's indexed override appearances. A traversal
// whose context is one of these draws its core shapes as it reaches them.
#pragma once

#include "node/LcOcContext.h"
#include "vector/LcLVec3f.h"

class ZuglAppearance;
class ZuglContext;

class LcOaGLContext : public LcOcContext
{
public:
    // Indexed appearances 1 to kMaxAppearanceIndex; 0 means none.
    static constexpr int kMaxAppearanceIndex = 15;

    explicit LcOaGLContext(ZuglContext *zugl) : m_zugl(zugl) {}
    ~LcOaGLContext() override;

    ZuglContext *GetZuglContext() const { return m_zugl; }
    const LcLVec3f &GetRenderOffset() const { return m_render_offset; }
    void SetRenderOffset(const LcLVec3f &offset) { m_render_offset = offset; }
    // Not counted: the caller keeps the appearances alive while it draws.
    ZuglAppearance *GetHighlightAppearance() const { return m_highlight; }
    void SetHighlightAppearance(ZuglAppearance *appearance) { m_highlight = appearance; }
    ZuglAppearance *GetIndexedAppearance(int index) const
    {
        return index > 0 && index <= kMaxAppearanceIndex ? m_indexed[index] : nullptr;
    }
    void SetIndexedAppearance(int index, ZuglAppearance *appearance)
    {
        if (index > 0 && index <= kMaxAppearanceIndex)
            m_indexed[index] = appearance;
    }
    // Shapes drawn since the counter was last reset.
    unsigned GetShapesDrawn() const { return m_shapes_drawn; }
    void CountShapeDrawn() { ++m_shapes_drawn; }
    void ResetShapesDrawn() { m_shapes_drawn = 0; }

private:
    ZuglContext *m_zugl;
    LcLVec3f m_render_offset = LcLVec3f(0, 0, 0);
    ZuglAppearance *m_highlight = nullptr;
    ZuglAppearance *m_indexed[kMaxAppearanceIndex + 1] = {};
    unsigned m_shapes_drawn = 0;
};
