#pragma once
// LcNvViewer: the body of the person who walks through the model (size, eye
// height, third-person camera settings, collision and gravity), carried in a
// viewpoint. A plain value; no setter checks its value.

#include "box/LcLBox3f.h"
#include "string/LcUString.h"

class LcUReadStream;
class LcUWriteStream;

class LcNvViewer
{
public:
    // Stored as 32 bits and not range-checked when read: only the value 1
    // selects the third person.
    enum CameraMode : int
    {
        eFIRST_PERSON = 0,
        eTHIRD_PERSON = 1
    };

    LcNvViewer();

    bool operator==(const LcNvViewer &other) const;
    bool operator!=(const LcNvViewer &other) const { return !(*this == other); }

    double GetRadius() const { return m_radius; }
    void SetRadius(double v) { m_radius = v; }
    double GetHeight() const { return m_height; }
    void SetHeight(double v) { m_height = v; }
    double GetActualHeight() const { return m_actual_height; }
    void SetActualHeight(double v) { m_actual_height = v; }
    double GetEyeHeightOffset() const { return m_eye_height_offset; }
    void SetEyeHeightOffset(double v) { m_eye_height_offset = v; }
    const LcUString &GetAvatar() const { return m_avatar; }
    void SetAvatar(const char *avatar) { m_avatar = avatar; }
    CameraMode GetCameraMode() const { return m_camera_mode; }
    void SetCameraMode(CameraMode mode) { m_camera_mode = mode; }
    double GetFirstToThirdAngle() const { return m_first_to_third_angle; }
    void SetFirstToThirdAngle(double v) { m_first_to_third_angle = v; }
    double GetFirstToThirdDistance() const { return m_first_to_third_distance; }
    void SetFirstToThirdDistance(double v) { m_first_to_third_distance = v; }
    double GetFirstToThirdParam() const { return m_first_to_third_param; }
    void SetFirstToThirdParam(double v) { m_first_to_third_param = v; }
    int IsFirstToThirdCorrection() const { return m_first_to_third_correction; }
    void SetFirstToThirdCorrection(int on) { m_first_to_third_correction = on; }
    int IsCollisionDetection() const { return m_collision_detection; }
    void SetCollisionDetection(int on) { m_collision_detection = on; }
    int IsAutoCrouch() const { return m_auto_crouch; }
    void SetAutoCrouch(int on) { m_auto_crouch = on; }
    int IsGravity() const { return m_gravity; }
    void SetGravity(int on) { m_gravity = on; }
    double GetGravityValue() const { return m_gravity_value; }
    void SetGravityValue(double v) { m_gravity_value = v; }
    double GetTerminalVelocity() const { return m_terminal_velocity; }
    void SetTerminalVelocity(double v) { m_terminal_velocity = v; }

    // The body in the camera's local frame: eye at the origin, y up.
    LcLBox3f BoundingBox() const;
    // Scales every length and the gravity values (not the angle, the param or the flags).
    void ScaleBy(double s);

    // Stream form by the stream's format version (writing) or current read
    // version (reading): from 46 the full record (gravity values from 50,
    // auto crouch from 55); before 46 the array (2 × radius, height, 2 × radius).
    void Write(LcUWriteStream *stream) const;
    void Read(LcUReadStream *stream);

private:
    double m_radius;
    double m_height;
    double m_actual_height;
    double m_eye_height_offset;
    LcUString m_avatar;
    CameraMode m_camera_mode;
    double m_first_to_third_angle;
    double m_first_to_third_distance;
    double m_first_to_third_param;
    int m_first_to_third_correction;
    int m_collision_detection;
    int m_auto_crouch;
    int m_gravity;
    double m_gravity_value;
    double m_terminal_velocity;
};
