// LcOaAvatarSet: the avatars the viewer can show, and what it draws after the
// scene in third-person navigation: the viewer's chosen avatar, or, when no
// avatar of that name is loaded, the collision volume that navigation keeps
// out of the model. A body that the view correction finds inside geometry
// is drawn red; a volume is otherwise blue. The figure is never cut by the
// scene's section planes.
#pragma once

#include <memory>
#include <vector>

#include "vector/LcLUnitVec3f.h"

class LcNvViewPoint;
class LcOaAvatar;
class LcOaGLContext;
class LcOaViewCorrect;
class ZuglAppearance;

class LcOaAvatarSet
{
public:
    // A set without avatars, with its own blue appearance for the volume.
    LcOaAvatarSet();
    ~LcOaAvatarSet();
    LcOaAvatarSet(const LcOaAvatarSet &) = delete;
    LcOaAvatarSet &operator=(const LcOaAvatarSet &) = delete;

    // Appends an avatar that the set then owns (null is ignored).
    void AddOwn(LcOaAvatar *avatar);
    const std::vector<std::unique_ptr<LcOaAvatar>> &GetAvatars() const { return m_avatars; }
    // The avatar of that name, or null.
    LcOaAvatar *FindAvatar(const char *name) const;
    // The appearance the volume and an embedded figure draw with.
    ZuglAppearance *GetVolumeAppearance() const { return m_appearance; }

    // Draws for the viewpoint when it carries the viewer part and its camera
    // is in third person; nothing otherwise. Inside the drawing layer's
    // render bracket, on the current OpenGL context; facing is the
    // direction the figure looks along.
    void Render(LcOaGLContext *context, const LcOaViewCorrect *correct, const LcNvViewPoint &vp,
                const LcLUnitVec3f &facing);

private:
    void RenderVolume(LcOaGLContext *context, const LcOaViewCorrect *correct, const LcNvViewPoint &vp);
    // Ambient and diffuse become the colour, emissive a quarter of it.
    void SetColour(float red, float green, float blue);

    std::vector<std::unique_ptr<LcOaAvatar>> m_avatars;
    ZuglAppearance *m_appearance;
};
