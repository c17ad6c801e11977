/*
 * Saves the default viewer's settings to the registry and loads them back. Both directions build
 * the same section name and use the same keys, so a key changed in one function must change in the
 * other. Loading goes through the inherited setters and offers each current value as the fallback,
 * so the state of the object before the call matters.
 */
#include "options/LcOpDefaultViewerProps.h"

#include "options/LcOpOptionsSection.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

namespace
{
constexpr LcUSysRegistry::Mode kWriteMode = 11;
// These three names do not describe what is kept under them, and existing settings depend on them
// as they stand: correcting the text would leave stored values unread, or load a distance as an
// angle.
constexpr const char *kCorrectionKey = "1st_to_3rd_correction1st_to_3rd_angle";
constexpr const char *kAngleKey = "1st_to_3rd_distance";
constexpr const char *kDistanceKey = "1st_to_3rd_param";
} // namespace

void LcOpDefaultViewerProps::RegisterValues() const
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "Default Viewer");
    LcUSysRegistry::SetBoolean(s, "collision_detection", IsCollisionDetection(), kWriteMode);
    LcUSysRegistry::SetBoolean(s, "gravity", IsGravity(), kWriteMode);
    LcUSysRegistry::SetFloat(s, "viewer_radius", GetRadius(), kWriteMode);
    LcUSysRegistry::SetFloat(s, "viewer_height", GetHeight(), kWriteMode);
    LcUSysRegistry::SetFloat(s, "viewer_eye_offset", GetEyeHeightOffset(), kWriteMode);
    // An avatar without text is written as an empty string, so the registry call is not handed a
    // null pointer.
    LcUSysRegistry::SetString(s, "avatar", GetAvatar().GetString() ? GetAvatar().GetString() : "",
                              kWriteMode);
    LcUSysRegistry::SetInt32(s, "camera_mode", (int)GetCameraMode(), kWriteMode);
    LcUSysRegistry::SetBoolean(s, kCorrectionKey, IsFirstToThirdCorrection(), kWriteMode);
    LcUSysRegistry::SetFloat(s, kAngleKey, GetFirstToThirdAngle(), kWriteMode);
    LcUSysRegistry::SetFloat(s, kDistanceKey, GetFirstToThirdDistance(), kWriteMode);
    LcUSysRegistry::SetBoolean(s, "auto_crouch", IsAutoCrouch(), kWriteMode);
}

void LcOpDefaultViewerProps::RestoreValues()
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "Default Viewer");
    const int mode = LcOpOptionsSection::kReadMode;
    // The getter is evaluated before the setter runs, so the fallback is the value held until now.
    SetCollisionDetection(LcUSysRegistry::GetBoolean(s, "collision_detection", IsCollisionDetection(), mode));
    SetGravity(LcUSysRegistry::GetBoolean(s, "gravity", IsGravity(), mode));
    SetRadius(LcUSysRegistry::GetFloat(s, "viewer_radius", GetRadius(), mode));
    SetHeight(LcUSysRegistry::GetFloat(s, "viewer_height", GetHeight(), mode));
    SetEyeHeightOffset(LcUSysRegistry::GetFloat(s, "viewer_eye_offset", GetEyeHeightOffset(), mode));
    // Text comes back through a buffer rather than as a return value, so the avatar is set in a
    // second step.
    LcUStringBuffer avatar;
    LcUSysRegistry::GetString(s, "avatar", GetAvatar().GetString() ? GetAvatar().GetString() : "", &avatar,
                              mode);
    SetAvatar(avatar.GetString());
    SetCameraMode((CameraMode)LcUSysRegistry::GetInt32(s, "camera_mode", (int)GetCameraMode(), mode));
    SetFirstToThirdCorrection(
        LcUSysRegistry::GetBoolean(s, kCorrectionKey, IsFirstToThirdCorrection(), mode));
    SetFirstToThirdAngle(LcUSysRegistry::GetFloat(s, kAngleKey, GetFirstToThirdAngle(), mode));
    SetFirstToThirdDistance(LcUSysRegistry::GetFloat(s, kDistanceKey, GetFirstToThirdDistance(), mode));
    SetAutoCrouch(LcUSysRegistry::GetBoolean(s, "auto_crouch", IsAutoCrouch(), mode));
}
