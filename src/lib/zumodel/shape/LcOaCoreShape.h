// LcOaCoreShape: the concrete fragment, one placed instance of one geometry
// result. It is the traversal core's shape (box, culling, drawing, picking)
// and holds the drawing layer's geometry reference and appearance with the
// run transform that places it. A shape whose transform is only its
// geometry's own offset keeps no run transform and is marked to be moved by
// that offset, which is the common case for unmoved model geometry.
//
// The shape is listed in its run path (not owned there) and owned by the
// static leaf that holds it, or by the partition's compact list.
#pragma once

#include "fragment/LcOaFragment.h"

class LcOaGLContext;
class LcOaRunPath;
class LcOaRunTransform;
class LcUReadStream;
class LcUWriteStream;
struct ZuglBufferedDraw;

class LcOaCoreShape : public LcOaFragment
{
public:
    LcOaCoreShape();
    // Leaves its run path and releases transform, appearance and geometry.
    ~LcOaCoreShape() override;

    LcOaRunPath *GetRunPath() const;
    // Leaves the old run path and is appended, unsorted, to the new one.
    void SetRunPath(LcOaRunPath *path);
    // For the run path: forgets the path without touching its list.
    void ForgetRunPathInternal() { SetFragPathInternal(nullptr); }
    void SetRunPathInternal(LcOaRunPath *path);

    LcOaRunTransform *GetRunTransform() const { return m_run_transform; }
    // A translation equal to the geometry's own offset is not kept: the
    // shape is then placed by that offset. Takes a reference otherwise.
    void SetRunTransform(LcOaRunTransform *transform);
    // The cheapest run transform for transform; a translation by the
    // geometry's own offset makes no object at all.
    void SetRunTransformFrom(const LcLTransform3f &transform);
    void SetAppearance(ZuglAppearance *appearance);
    // Not null.
    void SetGeometryRef(ZuglGeomRef *ref);

    ZuglGeomRef *GetGeomRef() const override { return m_geom_ref; }
    void UpdateGeometry(ZuglGeometry *geometry) override;
    ZuglAppearance *Appearance() const override { return m_appearance; }
    void UpdateAppearance(ZuglAppearance *appearance) override;

    void GetLocalToWorldMatrix(LcLTransform3f *out) const override;
    void SetLocalToWorldMatrix(const LcLTransform3f &transform, int reverses, int dynamic) override;
    int IsTransformDynamic() const override;
    void ApplyTransform(const LcLTransform3f &transform) override;
    void ResetTransform() override;
    void CalcOriginalLocalToWorldMatrix(LcLTransform3f *out, int *reverses) const override;
    // Clears the override flag when the explicit transform proves equal to
    // the one the path gives.
    void CheckTransformOverride();
    // Sets or clears the reverses flag.
    void SetTransformReverses(int on) { SetFlag(eTRANSFORM_REVERSES, on); }

    // Whether the render queue must draw the shape with the transparent ones:
    // its appearance is transparent or its vertex colours are translucent.
    int IsTransparent(const LcOaGLContext *context) const;
    // Whether the geometry's vertex colours, as the context draws the shape,
    // let what is behind show through. Known once the geometry has been
    // loaded; 0 before.
    int HasTranslucentColors(const LcOaGLContext *context) const;
    // Draws the shape through the context's drawing layer.
    void GLDraw(LcOaGLContext *context);
    // For the context's runs of like shapes drawn in one call: 1 when GLDraw
    // would draw the loaded geometry as one joined strip from the drawing
    // layer's buffer objects at a shared placement, with *draw filled (see
    // ZuglBufferedDraw), *look the appearance GLDraw sets and *state the
    // rest it sends (eRUN_* bits); 0 when the shape must be drawn alone (a
    // custom render, its own transform, geometry not loaded or not drawn
    // from buffers).
    enum RunState : unsigned
    {
        eRUN_NORMALIZE = 1,
        eRUN_CLOCKWISE = 2,
        eRUN_SOLID = 4
    };
    int GetRunDraw(LcOaGLContext *context, ZuglBufferedDraw *draw, ZuglAppearance **look,
                   unsigned *state) const;

    // Traversal operations.
    void Update() override;
    LcLBox3f CalcShapeBox() const override;
    // Draws at once when the traversal's context is an LcOaGLContext.
    void RenderShape(LcOcRenderTraversal *traversal) override;
    void PrioritizedShape(LcOcPrioritizedTraversal *traversal, const LcOcRenderTravCullData &data) override;
    // Tests the geometry's primitives against the traversal's frustum and
    // reports the nearest hit with its result bits; with contained only,
    // only a shape whose primitives all lie inside is reported.
    void PickFrustumShape(LcOcPickFrustumTraversal *traversal) override;
    // Sweeps the resident geometry's triangles, placed by the shape's
    // transform, with the traversal's sweep; a new nearest contact is
    // reported through SetPicked and stays in the sweep.
    void PickSweep(LcOcPickSweepTraversal *traversal) override;

    // The document record; see LcOaCoreShape.cpp. Writing refuses, with
    // stream error 16, what the stream cannot hold.
    void WriteContents(LcUWriteStream *stream) const;
    // Reads a record into a new shape. Bad input sets stream error 16 (24
    // for an appearance of another class); the record is still consumed.
    void ReadContents(LcUReadStream *stream);
    // The record as a stream object of class "LcOaCoreShape".
    static void WriteObject(LcUWriteStream *stream, const LcOaCoreShape *shape);
    // A new shape, or null with the stream's error set.
    static LcOaCoreShape *ReadObject(LcUReadStream *stream);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    ZuglAppearance *ChooseAppearance(const LcOaGLContext *context) const;

    LcOaRunTransform *m_run_transform = nullptr;
    ZuglAppearance *m_appearance = nullptr;
    ZuglGeomRef *m_geom_ref = nullptr;
};
