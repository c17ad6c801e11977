// The viewer's body record: defaults, comparison, box, scaling and stream form.
#include "viewpoint/LcNvViewer.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"

namespace
{

// Format versions at which the viewer record grew.
constexpr int kFullRecordVersion = 46;
constexpr int kGravityValuesVersion = 50;
constexpr int kAutoCrouchVersion = 55;

} // namespace

LcNvViewer::LcNvViewer()
    : m_radius(0.25), m_height(1.7), m_actual_height(1.7), m_eye_height_offset(0.15), m_avatar(""),
      m_camera_mode(eFIRST_PERSON), m_first_to_third_angle(0.2617993877991494),
      m_first_to_third_distance(4.0), m_first_to_third_param(1.0), m_first_to_third_correction(1),
      m_collision_detection(0), m_auto_crouch(0), m_gravity(0), m_gravity_value(9.8),
      m_terminal_velocity(50.0)
{}

bool LcNvViewer::operator==(const LcNvViewer &o) const
{
    return m_radius == o.m_radius && m_height == o.m_height && m_actual_height == o.m_actual_height &&
           m_eye_height_offset == o.m_eye_height_offset && LcUString::Equal(m_avatar, o.m_avatar) &&
           m_camera_mode == o.m_camera_mode && m_first_to_third_angle == o.m_first_to_third_angle &&
           m_first_to_third_distance == o.m_first_to_third_distance &&
           m_first_to_third_param == o.m_first_to_third_param &&
           m_first_to_third_correction == o.m_first_to_third_correction &&
           m_collision_detection == o.m_collision_detection && m_auto_crouch == o.m_auto_crouch &&
           m_gravity == o.m_gravity && m_gravity_value == o.m_gravity_value &&
           m_terminal_velocity == o.m_terminal_velocity;
}

LcLBox3f LcNvViewer::BoundingBox() const
{
    return LcLBox3f(LcLPos3f(-m_radius, m_eye_height_offset - m_actual_height - m_radius, -m_radius),
                    LcLPos3f(m_radius, m_eye_height_offset, m_radius));
}

void LcNvViewer::ScaleBy(double s)
{
    m_radius *= s;
    m_height *= s;
    m_actual_height *= s;
    m_eye_height_offset *= s;
    m_first_to_third_distance *= s;
    m_gravity_value *= s;
    m_terminal_velocity *= s;
}

void LcNvViewer::Write(LcUWriteStream *stream) const
{
    int version = stream->GetFormatVersion();
    if (version < kFullRecordVersion) {
        double size[3] = {2.0 * m_radius, m_height, 2.0 * m_radius};
        stream->WriteFloatArray(size, 3);
        return;
    }
    stream->WriteFloat(m_radius);
    stream->WriteFloat(m_height);
    stream->WriteFloat(m_actual_height);
    stream->WriteFloat(m_eye_height_offset);
    stream->WriteString(m_avatar.GetString() ? m_avatar.GetString() : "");
    stream->WriteEnum(static_cast<unsigned>(m_camera_mode));
    stream->WriteFloat(m_first_to_third_angle);
    stream->WriteFloat(m_first_to_third_distance);
    stream->WriteFloat(m_first_to_third_param);
    stream->WriteBoolean(m_first_to_third_correction);
    stream->WriteBoolean(m_collision_detection);
    stream->WriteBoolean(m_gravity);
    if (version >= kGravityValuesVersion) {
        stream->WriteFloat(m_gravity_value);
        stream->WriteFloat(m_terminal_velocity);
    }
    if (version >= kAutoCrouchVersion)
        stream->WriteBoolean(m_auto_crouch);
}

void LcNvViewer::Read(LcUReadStream *stream)
{
    int version = stream->GetCurrentReadVersion();
    if (version < kFullRecordVersion) {
        // The old form held the body's width: its first value is taken as
        // the radius as it stands.
        double size[3] = {m_radius, m_height, 0.0};
        stream->ReadFloatArray(size, 3);
        m_radius = size[0];
        m_height = size[1];
        return;
    }
    m_radius = stream->ReadFloat();
    m_height = stream->ReadFloat();
    m_actual_height = stream->ReadFloat();
    m_eye_height_offset = stream->ReadFloat();
    LcUStringBuffer avatar;
    stream->ReadString(&avatar);
    m_avatar = avatar.GetString() ? avatar.GetString() : "";
    m_camera_mode = static_cast<CameraMode>(stream->ReadEnum());
    m_first_to_third_angle = stream->ReadFloat();
    m_first_to_third_distance = stream->ReadFloat();
    m_first_to_third_param = stream->ReadFloat();
    m_first_to_third_correction = stream->ReadBoolean();
    m_collision_detection = stream->ReadBoolean();
    m_gravity = stream->ReadBoolean();
    if (version >= kGravityValuesVersion) {
        m_gravity_value = stream->ReadFloat();
        m_terminal_velocity = stream->ReadFloat();
    }
    if (version >= kAutoCrouchVersion)
        m_auto_crouch = stream->ReadBoolean();
}
