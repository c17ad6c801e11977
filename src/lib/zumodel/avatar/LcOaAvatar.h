// LcOaAvatar: a figure that stands where the camera's eye is in third-person
// navigation, made of one or more models of different heights. The viewer
// chooses an avatar by name; the avatar draws the tallest model that fits
// the viewer's current (possibly crouched) height, or squeezes the shortest
// one when none fits.
#pragma once

#include <memory>
#include <vector>

#include "string/LcUString.h"
#include "string/LcUWideString.h"
#include "vector/LcLUnitVec3f.h"

class LcNvViewPoint;
class LcOaAvatarModel;
class LcOaGLContext;
class LcOaPartition;
class ZuglAppearance;

class LcOaAvatar
{
public:
    // Counted component "LcOaAvatar": the first start starts the partition
    // and the drawing layer's primitives.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    LcOaAvatar();
    ~LcOaAvatar();
    LcOaAvatar(const LcOaAvatar &) = delete;
    LcOaAvatar &operator=(const LcOaAvatar &) = delete;

    // Matched against the viewer's avatar name.
    void SetName(const char *name) { m_name = name ? name : ""; }
    const LcUString &GetName() const { return m_name; }
    // The name shown to the user.
    void SetUserName(const unsigned short *name);
    const LcUWideString &GetUserNameA() const { return m_user_name; }
    const std::vector<std::unique_ptr<LcOaAvatarModel>> &GetModels() const { return m_models; }

    // Makes a model of the partition and appends it; 0, and nothing
    // appended, when the partition gives no model (see LcOaAvatarModel::Init).
    int AddModel(LcOaPartition *partition);
    // 0 without models; otherwise takes the largest model height and radius
    // as the avatar's and returns 1.
    int Init();
    double GetHeight() const { return m_height; }
    double GetRadius() const { return m_radius; }

    // Chooses a model for the viewpoint's body and draws it; see the file.
    void Render(LcOaGLContext *context, const LcNvViewPoint &vp, ZuglAppearance *override,
                const LcLUnitVec3f &facing);

private:
    LcUString m_name;
    LcUWideString m_user_name;
    std::vector<std::unique_ptr<LcOaAvatarModel>> m_models;
    double m_height;
    double m_radius;
};
