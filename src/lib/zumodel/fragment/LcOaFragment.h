// LcOaFragment: the drawable unit of the scene, one piece of geometry at one
// instance of a geometry node. It is a shape of the traversal layer with its
// own flags word (solid, transparency, highlight, appearance index, the
// transform and hide overrides), the fragment path of the instance it
// belongs to and a pointer kept for the viewer's custom render.
//
// The geometry, appearance and transform operations are carried out by the
// one concrete fragment, the core shape.
#pragma once

#include "node/LcOcShape.h"

class LcLTransform3f;
class LcOaFragPath;
class ZuglAppearance;
class ZuglContext;
class ZuglGeometry;
class ZuglGeomRef;
class LcUStream;

class LcOaFragment : public LcOcShape
{
public:
    enum ShapeFlags : unsigned
    {
        eTRANSPARENT = 0x1,
        eSOLID = 0x2,
        eGEOMETRY_UNNORMALIZED = 0x4,
        eGEOMETRY_REVERSED = 0x10,
        eTRANSFORM_REVERSES = 0x20,
        eHIGHLIGHT = 0x40,
        eOWN_HIDE = 0x10000,
        eOWN_FORCE = 0x20000,
        eAPPEARANCE_INDEX_SHIFT = 24,
        eAPPEARANCE_INDEX_MASK = 0xFu << 24,
        eCUSTOM_TRANSPARENT = 0x10000000,
        eTRANSFORM_OVERRIDE = 0x20000000,
        eOFFSET_TRANSLATION = 0x40000000
    };

    // Shape and leaf bits set, flags 0, no path, no custom render data.
    LcOaFragment();
    LcOaFragment(double scale, unsigned tris, unsigned primitives);
    // A copy is a new default fragment: nothing is copied.
    LcOaFragment(const LcOaFragment &);
    LcOaFragment &operator=(const LcOaFragment &) = delete;
    ~LcOaFragment() override;

    unsigned GetShapeFlags() const { return m_shape_flags; }
    void SetShapeFlags(unsigned flags) { m_shape_flags = flags; }
    LcOaFragPath *GetFragPath() const { return m_frag_path; }
    void *GetCustomRenderData() const { return m_custom_render_data; }
    void SetCustomRenderData(void *data) { m_custom_render_data = data; }
    // How a fragment destroyed while it still holds custom render data lets
    // go of it, set by the renderer that stores the data: without it what a
    // fragment holds outlives the model it was drawn for.
    using CustomRenderDataRelease = void (*)(void *data);
    static void SetCustomRenderDataRelease(CustomRenderDataRelease release);

    int IsTransparent() const { return (m_shape_flags & eTRANSPARENT) != 0; }
    int IsSolid() const { return (m_shape_flags & eSOLID) != 0; }
    int IsGeometryUnnormalized() const { return (m_shape_flags & eGEOMETRY_UNNORMALIZED) != 0; }
    int IsGeometryReversed() const { return (m_shape_flags & eGEOMETRY_REVERSED) != 0; }
    int IsTransformReverses() const { return (m_shape_flags & eTRANSFORM_REVERSES) != 0; }
    int IsHighlight() const { return (m_shape_flags & eHIGHLIGHT) != 0; }
    int IsCustomTransparent() const { return (m_shape_flags & eCUSTOM_TRANSPARENT) != 0; }
    int IsTransformOverride() const { return (m_shape_flags & eTRANSFORM_OVERRIDE) != 0; }
    int IsOffsetTranslation() const { return (m_shape_flags & eOFFSET_TRANSLATION) != 0; }
    void SetHighlight(int on) { SetFlag(eHIGHLIGHT, on); }
    void SetCustomTransparent(int on) { SetFlag(eCUSTOM_TRANSPARENT, on); }
    // 0 to 15; higher bits of index are dropped.
    int GetAppearanceIndex() const
    {
        return (int)((m_shape_flags & eAPPEARANCE_INDEX_MASK) >> eAPPEARANCE_INDEX_SHIFT);
    }
    void SetAppearanceIndex(int index)
    {
        m_shape_flags = (m_shape_flags & ~unsigned(eAPPEARANCE_INDEX_MASK)) |
                        (((unsigned)index << eAPPEARANCE_INDEX_SHIFT) & eAPPEARANCE_INDEX_MASK);
    }
    // Back-face culling on exactly for solid fragments.
    void SendShapeFlags(ZuglContext *context) const;
    // The hide-render bit from the hide overrides of every node from the
    // fragment's instance up to the partition; notifies 8.
    void ResetHideState();

    // Geometry and appearance.
    virtual ZuglGeomRef *GetGeomRef() const = 0;
    // The reference's geometry, paged in when needed.
    const ZuglGeometry *Geometry() const;
    virtual void UpdateGeometry(ZuglGeometry *geometry) = 0;
    virtual ZuglAppearance *Appearance() const = 0;
    virtual void UpdateAppearance(ZuglAppearance *appearance) = 0;
    // The geometry reference's box (geometry coordinates) and scale.
    LcLBox3f GetLocalBox() const;
    double GetLocalScale() const;

    // Transforms from geometry to partition coordinates.
    virtual void GetLocalToWorldMatrix(LcLTransform3f *out) const = 0;
    virtual void SetLocalToWorldMatrix(const LcLTransform3f &transform, int reverses, int dynamic) = 0;
    virtual int IsTransformDynamic() const = 0;
    virtual void ApplyTransform(const LcLTransform3f &transform) = 0;
    virtual void ResetTransform() = 0;
    virtual void CalcOriginalLocalToWorldMatrix(LcLTransform3f *out, int *reverses) const = 0;
    // The extra transform applied on top of the original one.
    void GetOverrideTransform(LcLTransform3f *out) const;

    // Before the fragment's geometry is written to stream: a coordinate
    // precision the stream's drawing-layer context holds in metres becomes
    // its local precision in the units of the nearest partition above the
    // fragment. Nothing without a precision or a partition.
    void SetupGeomPrecisionForWrite(LcUStream *stream) const;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    void SetFlag(unsigned flag, int on)
    {
        m_shape_flags = on ? (m_shape_flags | flag) : (m_shape_flags & ~flag);
    }
    void SetFragPathInternal(LcOaFragPath *path) { m_frag_path = path; }

private:
    unsigned m_shape_flags = 0;
    LcOaFragPath *m_frag_path = nullptr;
    void *m_custom_render_data = nullptr;
};
