// The avatar set: the viewer's figure in third person, or its collision
// volume when the figure is missing.
#include "avatar/LcOaAvatarSet.h"

#include <GL/gl.h>

#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "avatar/LcOaAvatar.h"
#include "avatar/LcOaCollisionVolume.h"
#include "correct/LcOaViewCorrect.h"
#include "primitive/ZuglPrim.h"
#include "rotation/LcLRotation3f.h"
#include "state/ZuglContext.h"
#include "viewer/LcOaGLContext.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

// Each frame Render decides whether the view calls for a figure, sets aside the OpenGL state it is
// about to disturb, and hands over to either a named avatar or RenderVolume before restoring that
// state. Both paths share one appearance, whose material is recoloured just before drawing, so its
// colour reflects the latest draw that set it. An avatar receives that appearance only as an
// override while the body is embedded.
constexpr double kDegreesPerRadian = 57.29577951308232;

} // namespace

LcOaAvatarSet::LcOaAvatarSet() : m_appearance(new ZuglAppearance)
{
    // The set holds its own reference until the destructor gives it up. The material must be in
    // place before SetColour, which uses it without a null check.
    m_appearance->Ref();
    m_appearance->SetMaterial(new ZuglMaterial);
    m_appearance->SetNoVertexColor(1);
    SetColour(0.0f, 0.0f, 1.0f);
}

LcOaAvatarSet::~LcOaAvatarSet()
{
    // Destroys the avatars while the appearance still exists; left to the member's own
    // destruction, they would go after the Unref below.
    m_avatars.clear();
    m_appearance->Unref();
}

void LcOaAvatarSet::AddOwn(LcOaAvatar *avatar)
{
    if (avatar)
        m_avatars.emplace_back(avatar);
}

LcOaAvatar *LcOaAvatarSet::FindAvatar(const char *name) const
{
    if (!name)
        return nullptr;
    // Searches in the order of adding, so of two avatars with the same name the first one added is
    // found.
    for (const auto &avatar : m_avatars) {
        if (avatar->GetName().Equal(name))
            return avatar.get();
    }
    return nullptr;
}

void LcOaAvatarSet::SetColour(float red, float green, float blue)
{
    ZuglMaterial *material = m_appearance->GetMaterial();
    material->SetAmbient(red, green, blue);
    material->SetDiffuse(red, green, blue);
    material->SetEmissive(red * 0.25f, green * 0.25f, blue * 0.25f);
}

void LcOaAvatarSet::Render(LcOaGLContext *context, const LcOaViewCorrect *correct, const LcNvViewPoint &vp,
                           const LcLUnitVec3f &facing)
{
    if (!context || !vp.HasPart(LcNvViewPoint::eVIEWER) ||
        vp.GetViewer().GetCameraMode() != LcNvViewer::eTHIRD_PERSON)
        return;

    // Section planes never cut the figure. The saved transform state holds
    // the normalizing switch too, which the drawing layer caches: the cache
    // is brought back to the restored value afterwards.
    ZuglContext *zugl = context->GetZuglContext();
    const int normalize = zugl ? zugl->GetEnableNormalize() : 0;
    // The shapes drawn before may have left the matrix placed.
    context->EndPlacement();
    // Saves the clip plane switches along with the transform state, but not the matrices
    // themselves, which is why RenderVolume pushes its own.
    glPushAttrib(GL_TRANSFORM_BIT);
    GLint planes = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    for (GLint i = 0; i < planes; ++i)
        glDisable(GLenum(GL_CLIP_PLANE0 + i));

    // A viewer without an avatar name also ends up in the volume branch, since FindAvatar returns
    // null for a null name.
    if (LcOaAvatar *avatar = FindAvatar(vp.GetViewer().GetAvatar())) {
        ZuglAppearance *override = nullptr;
        if (correct && correct->IsEmbedded()) {
            SetColour(1.0f, 0.0f, 0.0f);
            override = m_appearance;
        }
        avatar->Render(context, vp, override, facing);
    } else {
        RenderVolume(context, correct, vp);
    }

    glPopAttrib();
    if (zugl)
        zugl->SendEnableNormalize(normalize);
}

// Relies on Render for clip planes that are already off and for restoring the normalizing switch
// it changes. Without a view correction or drawing context it draws nothing.
void LcOaAvatarSet::RenderVolume(LcOaGLContext *context, const LcOaViewCorrect *correct,
                                 const LcNvViewPoint &vp)
{
    ZuglContext *zugl = context->GetZuglContext();
    if (!correct || !zugl)
        return;
    const LcNvViewer &viewer = vp.GetViewer();
    if (correct->IsEmbedded())
        SetColour(1.0f, 0.0f, 0.0f);
    else
        SetColour(0.0f, 0.0f, 1.0f);
    // The volume fades in as the camera moves back: a parameter of 0.25 gives transparency 0.75,
    // and 1.0 gives an opaque volume.
    const double transparency =
        viewer.GetCameraMode() == LcNvViewer::eTHIRD_PERSON ? 1.0 - viewer.GetFirstToThirdParam() : 0.0;
    m_appearance->GetMaterial()->SetTransparency(float(transparency));

    // Starts with radius 0, so a volume that is left unfilled is not drawn.
    LcOaCollisionVolume volume;
    correct->CollisionVolumeForView(vp, &volume);
    // A body without a radius has no volume to draw.
    if (!(volume.m_radius > 0.0))
        return;

    zugl->SetCurrentAppearance(m_appearance);
    zugl->SendEnableNormalize(0);
    zugl->SendFrontFace(GL_CCW);
    zugl->SendCullFace(GL_BACK);
    zugl->SendLightModelTwoSide(0);
    zugl->BeginGeometry(ZuglContext::eNORMALS, 0);

    const LcLPos3f centre = volume.m_centre + context->GetRenderOffset();
    const double r = viewer.GetRadius();
    if (volume.m_kind == LcOaCollisionVolume::eELLIPSOID) {
        // OpenGL applies these to the sphere in reverse order: stretch along y, turn y onto the
        // volume's axis, then move to the centre.
        glPushMatrix();
        glTranslated(centre[0], centre[1], centre[2]);
        const LcLRotation3f turn(LcLUnitVec3f(0.0, 1.0, 0.0), volume.m_axis);
        LcLUnitVec3f axis;
        const double angle = turn.GetValue(&axis);
        glRotated(angle * kDegreesPerRadian, axis[0], axis[1], axis[2]);
        // With height 1.8 and radius 0.3 the factor is 3, so a sphere of radius 0.3 reaches 0.9
        // above and below the centre.
        glScaled(1.0, volume.m_height / 2.0 / volume.m_radius, 1.0);
        ZuglPrim::Sphere(LcLPos3f(0.0, 0.0, 0.0), r, 255);
        glPopMatrix();
    } else {
        // Half the straight part between the caps: height 1.8 and radius 0.3 give 0.6, and each
        // cap adds 0.3 to reach 0.9. At zero or below no straight part remains, so a sphere is
        // drawn.
        const double d = (volume.m_height - 2.0 * volume.m_radius) / 2.0;
        if (d > 0.0)
            ZuglPrim::Cylinder(centre + volume.m_axis.Vec() * d, centre - volume.m_axis.Vec() * d,
                               volume.m_radius, ZuglPrim::eROUND_CAPS);
        else
            ZuglPrim::Sphere(centre, r, 255);
    }
    zugl->EndGeometry();
}
