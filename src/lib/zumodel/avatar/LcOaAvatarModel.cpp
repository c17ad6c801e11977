// Avatar models: measuring a figure's partition, collecting its shapes and
// drawing them scaled and placed at the viewpoint.
#include "avatar/LcOaAvatarModel.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "node/LcOcVisitor.h"
#include "partition/LcOaPartition.h"
#include "shape/LcOaCoreShape.h"
#include "transform/LcLTransform3f.h"
#include "viewer/LcOaGLContext.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

// Collects the shapes of a hierarchy that are not hidden from rendering;
// the figure is drawn scaled, so each is marked to have its normals
// renormalized.
class ShapeCollector : public LcOcVisitor
{
public:
    explicit ShapeCollector(std::vector<LcOaCoreShape *> *shapes) : m_shapes(shapes) {}

    void VisitShape(LcOcShape *shape) override
    {
        LcOaCoreShape *core = dynamic_cast<LcOaCoreShape *>(shape);
        if (!core || core->IsHideRender())
            return;
        core->SetShapeFlags(core->GetShapeFlags() | LcOaFragment::eGEOMETRY_UNNORMALIZED);
        m_shapes->push_back(core);
    }

private:
    std::vector<LcOaCoreShape *> *m_shapes;
};

// The figure's sideways axis when it faces along facing: up crossed with
// minus facing, or any axis normal to up when facing runs along up.
LcLUnitVec3f SideAxis(const LcLUnitVec3f &up, const LcLUnitVec3f &facing)
{
    LcLVec3f x = up.Cross(-facing.Vec());
    if (x.Length2() > 1e-24)
        return LcLUnitVec3f(x);
    x = up.Cross(LcLVec3f(1.0, 0.0, 0.0));
    if (x.Length2() < 1e-12)
        x = up.Cross(LcLVec3f(0.0, 0.0, 1.0));
    return LcLUnitVec3f(x);
}

} // namespace

LcOaAvatarModel::LcOaAvatarModel() : m_partition(nullptr), m_height(0.0), m_radius(0.0)
{
    m_box.MakeEmpty();
}

LcOaAvatarModel::~LcOaAvatarModel()
{
    if (m_partition)
        m_partition->Unref();
}

int LcOaAvatarModel::Init(LcOaPartition *partition)
{
    if (!partition)
        return 0;
    if (!partition->GetTravRoot() && !partition->Update(LcOaPartition::eUPDATE_IF_NEEDED))
        return 0;
    const LcLBox3f box = partition->BoundingBox(0, 1);
    if (box.IsEmpty())
        return 0;
    partition->Ref();
    if (m_partition)
        m_partition->Unref();
    m_partition = partition;
    m_box = box;
    const LcLVec3f size = box.GetMax() - box.GetMin();
    m_radius = 0.5 * std::max(size[0], size[2]);
    m_height = size[1] < 2.0 * m_radius ? 2.0 * m_radius : size[1];

    m_shapes.clear();
    if (LcOcTraversable *root = partition->GetTravRoot()) {
        ShapeCollector collector(&m_shapes);
        collector.Apply(root);
    }
    // Drawn from the back of the figure (lowest z) to its front.
    std::stable_sort(m_shapes.begin(), m_shapes.end(), [](const LcOaCoreShape *a, const LcOaCoreShape *b) {
        return a->CalcShapeBox().GetMax()[2] < b->CalcShapeBox().GetMax()[2];
    });
    return 1;
}

void LcOaAvatarModel::Render(LcOaGLContext *context, const LcNvViewPoint &vp, ZuglAppearance *override,
                             const LcLUnitVec3f &facing, double horizontal, double vertical, double offset)
{
    if (!context || !m_partition || m_shapes.empty())
        return;
    const LcNvViewer &viewer = vp.GetViewer();
    const LcLUnitVec3f up =
        vp.HasPart(LcNvViewPoint::eWORLD_UP_VECTOR) ? vp.GetWorldUpVector() : LcLUnitVec3f(0.0, 1.0, 0.0);

    // Model frame: the top centre of the box to the origin, scaled, raised
    // so that the top stands the eye height offset plus offset above the
    // eye, turned to face along facing and moved to the eye.
    const LcLPos3f &lo = m_box.GetMin();
    const LcLPos3f &hi = m_box.GetMax();
    LcLTransform3f model;
    model.MakeTranslation(LcLVec3f(-0.5 * (lo[0] + hi[0]), -hi[1], -0.5 * (lo[2] + hi[2])));
    model.ScaleRight(LcLVec3f(horizontal, vertical, horizontal));
    model.TranslateRight(LcLVec3f(0.0, viewer.GetEyeHeightOffset() + offset, 0.0));
    const LcLUnitVec3f side = SideAxis(up, facing);
    const LcLVec3f back = side.Cross(up.Vec());
    model.MultRight(LcLMatrix3f(side[0], side[1], side[2], up[0], up[1], up[2], back[0], back[1], back[2]));
    model.TranslateRight(vp.GetPosition().Vec() + context->GetRenderOffset());

    // The linear part goes to OpenGL; the translation, brought back through
    // the inverse of the linear part, becomes the render offset the shapes
    // add in double precision.
    const LcLMatrix3f linear = model.GetLinear();
    const LcLVec3f localOffset = model.GetTranslation() * linear.Inverse();
    const LcLMatrix4f gl(linear, LcLVec3f(0.0, 0.0, 0.0));
    const LcLVec3f savedOffset = context->GetRenderOffset();
    // The shapes drawn before may have left the matrix placed.
    context->EndPlacement();
    glPushMatrix();
    glMultMatrixd(&gl[0][0]);
    context->SetRenderOffset(localOffset);

    const float transparency = float(1.0 - viewer.GetFirstToThirdParam());
    for (LcOaCoreShape *shape : m_shapes) {
        if (override) {
            ZuglAppearance *own = shape->Appearance();
            if (own)
                own->Ref();
            shape->SetAppearance(override);
            shape->GLDraw(context);
            shape->SetAppearance(own);
            if (own)
                own->Unref();
        } else {
            if (ZuglAppearance *appearance = shape->Appearance())
                if (ZuglMaterial *material = appearance->GetMaterial())
                    material->SetTransparency(transparency);
            shape->GLDraw(context);
        }
    }

    context->SetRenderOffset(savedOffset);
    context->EndPlacement();
    glPopMatrix();
}
