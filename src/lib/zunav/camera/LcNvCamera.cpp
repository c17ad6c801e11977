// The camera: axes, frustum, fitting to boxes, screen projection, clip-plane
// choice, and the stream and XML forms.
#include "camera/LcNvCamera.h"

#include <algorithm>
#include <cmath>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "matrix/LcLMatrix.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "plane/LcLLine3f.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "xml/LcNvXMLEnum.h"
#include "xml/LcUXMLStream.h"

namespace
{

LcUComponent s_component;

constexpr LcUWideLiteral kCamera(u"camera");
constexpr LcUWideLiteral kProjection(u"projection");
constexpr LcUWideLiteral kNear(u"near");
constexpr LcUWideLiteral kFar(u"far");
constexpr LcUWideLiteral kAspect(u"aspect");
constexpr LcUWideLiteral kHeight(u"height");
constexpr LcUWideLiteral kPosition(u"position");
constexpr LcUWideLiteral kRotation(u"rotation");

// The numbers must match LcNvCamera::Projection, because projectionCallback casts between them; it
// also passes the entry count as a literal 2.
const LcNvXMLEnum::Entry kProjectionNames[] = {{0, "persp"}, {1, "ortho"}};

// The margin that a fitted view leaves around the box.
constexpr double kViewAllMargin = 1.01;

} // namespace

int LcNvCamera::Initialise()
{
    // The matrix component is started only when this call returns nonzero, and Terminate stops it
    // under the matching test, which keeps the two paired.
    if (s_component.Initialise("LcNvCamera", "zunav camera/LcNvCamera.cpp"))
        LcLMatrix::Initialise();
    return 1;
}

int LcNvCamera::Terminate()
{
    if (s_component.Terminate())
        LcLMatrix::Terminate();
    return 1;
}

int LcNvCamera::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcNvCamera::GetComponent()
{
    return &s_component;
}

// The default camera stands at (0, 0, 1) and looks at the origin; the height field is 45 degrees
// in radians.
LcNvCamera::LcNvCamera()
    : m_projection(ePERSPECTIVE), m_position(0.0, 0.0, 1.0), m_rotation(0.0, 0.0, 0.0, 1.0),
      m_aspect_ratio(1.0), m_height_field(0.785398), m_near(1.0), m_far(10.0)
{}

// The comparison is exact, without tolerance, so a camera with a NaN distance differs even from
// itself.
bool LcNvCamera::operator==(const LcNvCamera &o) const
{
    return m_projection == o.m_projection && m_position[0] == o.m_position[0] &&
           m_position[1] == o.m_position[1] && m_position[2] == o.m_position[2] &&
           m_rotation == o.m_rotation && m_aspect_ratio == o.m_aspect_ratio &&
           m_height_field == o.m_height_field && m_near == o.m_near && m_far == o.m_far;
}

LcLVec3f LcNvCamera::ViewDir() const
{
    return LcLVec3f(0.0, 0.0, -1.0) * LcLMatrix3f(m_rotation);
}

LcLVec3f LcNvCamera::UpVector() const
{
    return LcLVec3f(0.0, 1.0, 0.0) * LcLMatrix3f(m_rotation);
}

LcLVec3f LcNvCamera::RightVector() const
{
    return LcLVec3f(1.0, 0.0, 0.0) * LcLMatrix3f(m_rotation);
}

int LcNvCamera::HasValidFrustum(double aspect) const
{
    if (aspect == 0.0)
        aspect = m_aspect_ratio;
    // The tests are written as negated comparisons so that a NaN fails them as well.
    if (!(m_far > m_near) || !(aspect > 0.0) || !(m_height_field > 0.0))
        return 0;
    // Parallel projection may have its near plane at or behind the eye; perspective divides by
    // depth and needs near above 0.
    return m_projection == eORTHOGRAPHIC || m_near > 0.0;
}

int LcNvCamera::BaseFrustum(LcLFrustum3f *frustum, double aspect) const
{
    if (aspect == 0.0)
        aspect = m_aspect_ratio;
    if (!HasValidFrustum(aspect))
        return 0;
    // The height field is a length here but the full vertical angle in the perspective branch. A
    // height of 4 with aspect 2 gives -4..4 across and -2..2 up.
    if (m_projection == eORTHOGRAPHIC) {
        double h = m_height_field / 2.0;
        frustum->MakeOrtho(-h * aspect, h * aspect, -h, h, m_near, m_far);
    } else {
        frustum->MakePerspective(m_height_field, aspect, m_near, m_far);
    }
    return 1;
}

int LcNvCamera::Frustum(LcLFrustum3f *frustum, double aspect) const
{
    LcLFrustum3f f;
    if (!BaseFrustum(&f, aspect))
        return 0;
    // Rotation must come first, while the eye is still at the origin; after the translation it
    // would swing the frustum around the world origin.
    f.Transform(LcLMatrix3f(m_rotation));
    f.Translate(m_position.Vec());
    *frustum = f;
    return 1;
}

void LcNvCamera::PointAt(const LcLPos3f &target)
{
    // A target at the eye gives a zero vector, which has no direction to turn to.
    if (target[0] == m_position[0] && target[1] == m_position[1] && target[2] == m_position[2])
        return;
    LcLUnitVec3f d(ViewDir());
    LcLUnitVec3f t(target - m_position);
    LcLRotation3f r;
    r.SetValue(d, t);
    // The turn is expressed in world space, so it is composed after the existing rotation, not
    // before it.
    m_rotation = m_rotation * r;
}

void LcNvCamera::AlignUp(const LcLVec3f &up)
{
    LcLVec3f v = ViewDir();
    LcLVec3f r = RightVector();
    // This is the right vector the camera should have. Looking along (0, 0, -1) with up (0, 1, 0)
    // it is (1, 0, 0). Both it and the present right vector are perpendicular to the view, so the
    // turn between them is a pure roll.
    LcLVec3f c = v.Cross(up);
    // An up vector that is zero or parallel to the view defines no roll, so the rotation is kept.
    if (c.Length2() == 0.0)
        return;
    LcLRotation3f turn;
    turn.SetValue(LcLUnitVec3f(v), LcLUnitVec3f(r), LcLUnitVec3f(c));
    m_rotation = m_rotation * turn;
}

void LcNvCamera::BoxDepthRange(const LcLBox3f &box, double *near, double *far) const
{
    LcLUnitVec3f n(ViewDir());
    const LcLPos3f &lo = box.GetMin();
    const LcLPos3f &hi = box.GetMax();
    double smallest = 0.0, largest = 0.0;
    // Taking the smaller and larger product per axis gives the extremes over all eight corners
    // without visiting them. From the origin looking along -z, a box with z from -10 to -4 yields
    // 4 and 10. Depths behind the eye are negative.
    for (int i = 0; i < 3; ++i) {
        double a = (lo[i] - m_position[i]) * n[i];
        double b = (hi[i] - m_position[i]) * n[i];
        smallest += std::min(a, b);
        largest += std::max(a, b);
    }
    *near = smallest;
    *far = largest;
}

// Works in two passes: it first backs away from the centre by an estimate from the box's half
// diagonal, then projects the box from there and lets the screen-box overload tighten the fit.
void LcNvCamera::ViewAll(const LcLBox3f &box, double aspect)
{
    if (box.IsEmpty())
        return;
    if (aspect == 0.0)
        aspect = m_aspect_ratio;
    if (!HasValidFrustum(aspect))
        return;
    LcLPos3f c = box.GetCenter();
    double r = (box.GetMax() - c).Length();
    LcLVec3f v = ViewDir();
    if (r > 0.0) {
        m_position = c;
        double distance;
        if (m_projection == eORTHOGRAPHIC) {
            // In a window narrower than it is high the width is the limit, so the height grows
            // until the width equals 2r.
            m_height_field = aspect < 1.0 ? 2.0 * r / aspect : 2.0 * r;
            distance = r;
        } else {
            double t = std::tan(m_height_field / 2.0);
            if (aspect < 1.0)
                t *= aspect;
            // At least r, so that no corner falls behind the eye even with a very wide angle. With
            // r = 5 and a 90 degree field t is 1 and the distance is 5.
            distance = t > 0.0 ? std::max(r / t, r) : r;
        }
        m_position = m_position + v * (-distance);
        double near, far;
        BoxDepthRange(box, &near, &far);
        LcLBox2f s = ProjectToScreen(box, aspect);
        ViewAll(s, near, far, aspect);
    } else {
        // A box that is a single point has no size to fit: the camera only slides sideways until
        // its view line passes through the point, keeping its depth.
        LcLLine3f line;
        line.SetValue(m_position, LcLUnitVec3f(v));
        LcLPos3f p = line.ClosestPoint(c);
        m_position = m_position + (c - p);
    }
}

void LcNvCamera::ViewAll(const LcLBox2f &screenBox, double near, double far, double aspect)
{
    if (aspect == 0.0)
        aspect = m_aspect_ratio;
    if (!HasValidFrustum(aspect))
        return;
    // Window fractions 0..1 become clip coordinates -1..1, undoing the last step of
    // ProjectToScreen; the full view is therefore 2 wide and 2 high.
    LcLPos2f lo(2.0 * screenBox.GetMin()[0] - 1.0, 2.0 * screenBox.GetMin()[1] - 1.0);
    LcLPos2f hi(2.0 * screenBox.GetMax()[0] - 1.0, 2.0 * screenBox.GetMax()[1] - 1.0);
    double w = hi[0] - lo[0];
    double h = hi[1] - lo[1];
    LcLPos2f m((lo[0] + hi[0]) * 0.5, (lo[1] + hi[1]) * 0.5);
    LcLMatrix3f rot(m_rotation);
    if (m_projection == eORTHOGRAPHIC) {
        // One clip unit is half the view height, times the aspect across. With height 4, aspect 2
        // and a centre at (0.5, 0) the camera moves 2 to the right.
        LcLVec3f local(m[0] * aspect * m_height_field * 0.5, m[1] * m_height_field * 0.5, 0.0);
        m_position = m_position + local * rot;
        // The larger extent decides the new height; an extent of 0 is skipped, since multiplying
        // by it would make the frustum invalid.
        if (w > h) {
            if (w > 0.0)
                m_height_field *= w;
        } else if (h > 0.0) {
            m_height_field *= h;
        }
        // Halved because a full view measures 2 in clip units: an extent of 2 leaves the height
        // unchanged apart from the margin.
        m_height_field *= kViewAllMargin * 0.5;
        return;
    }
    double t = std::tan(m_height_field / 2.0);
    double ta = t * aspect;
    // The larger clip extent limits the fit; its half size is then measured along that axis alone.
    int alongX = w > h;
    double e = alongX ? w / 2.0 : h / 2.0;
    double divisor = alongX ? ta : t;
    LcLPos2f p = alongX ? LcLPos2f(e, 0.0) : LcLPos2f(0.0, e);
    LcLFrustum3f base;
    BaseFrustum(&base, aspect);
    int k = alongX ? 0 : 1;
    LcLPos3f q1 = base.ProjectClipPointToDist(p, near);
    LcLPos3f q2 = base.ProjectClipPointToDist(p, far);
    // The offset divided by the tangent is the depth at which it just fills the view; subtracting
    // the present depth gives the move back. With a tangent of 1, a half extent of 0.5 and depths
    // 4 and 6, d1 is 1.01 * 2 - 4 = -1.98 and d2 is -2.97.
    double d1 = kViewAllMargin * q1[k] / divisor - near;
    double d2 = kViewAllMargin * q2[k] / divisor - far;
    // The larger value keeps the eye farther back, so both the near and the far end fit. Positive
    // is backwards, because the view runs along local -z.
    double d = std::max(d1, d2);
    LcLPos3f q3 = base.ProjectClipPointToDist(m, near);
    m_position = m_position + LcLVec3f(q3[0], q3[1], d) * rot;
}

void LcNvCamera::Transform(const LcLTransform3f &transform)
{
    LcLTransform3f pose(m_rotation, m_position.Vec());
    // The product may hold a scale, which the camera's rotation and position cannot store, so the
    // pose is factored and its parts are taken separately.
    pose.MultRight(transform);
    LcLVec3f s, t;
    LcLMatrix3f scaleOrientation, rotation;
    pose.Factor(&s, &scaleOrientation, &rotation, &t);
    m_position.SetValue(t[0], t[1], t[2]);
    m_rotation = rotation.ConvertRotation();
    // A perspective field is an angle and does not change with scale. An orthographic height of 3
    // under a uniform scale of 2 becomes 6.
    if (m_projection == eORTHOGRAPHIC)
        m_height_field *= (s[0] + s[1] + s[2]) * 0.3333333333333333;
}

LcLBox2f LcNvCamera::ProjectToScreen(const LcLBox3f &box, double aspect) const
{
    LcLBox2f screen(LcLPos2f(1.0, 1.0), LcLPos2f(0.0, 0.0));
    LcLFrustum3f frustum;
    if (!box.IsEmpty() && Frustum(&frustum, aspect)) {
        LcLMatrix4f m = frustum.GetMatrix();
        const LcLPos3f &lo = box.GetMin();
        const LcLPos3f &hi = box.GetMax();
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose the high or low side on x, y and z: i = 5 takes high
            // x, low y, high z.
            LcLPos3f corner(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]);
            LcLPos3f clip = corner * m;
            screen.ExtendBy(LcLPos2f(clip[0], clip[1]));
        }
    }
    // Maps clip coordinates to window fractions without clamping, so a box that reaches beyond the
    // view gives values outside 0..1, which ViewAll needs to judge how far to move.
    return LcLBox2f(LcLPos2f((screen.GetMin()[0] + 1.0) * 0.5, (screen.GetMin()[1] + 1.0) * 0.5),
                    LcLPos2f((screen.GetMax()[0] + 1.0) * 0.5, (screen.GetMax()[1] + 1.0) * 0.5));
}

void LcNvCamera::AdjustClipPlanes(const LcLBox3f &box, double maxNearDistance, double minFarDistance,
                                  double minZRatio)
{
    if (box.IsEmpty()) {
        // Both depths lie behind the eye, so in perspective the overload below falls back to 1 and
        // 10.
        m_near = -1.0;
        m_far = -1.0;
    } else {
        BoxDepthRange(box, &m_near, &m_far);
    }
    AdjustClipPlanes(maxNearDistance, minFarDistance, minZRatio);
}

// Takes the current near and far as the measured depth range and replaces them. The two distances
// act as limits only when they are above 0.
void LcNvCamera::AdjustClipPlanes(double maxNearDistance, double minFarDistance, double minZRatio)
{
    if (m_near > m_far) {
        if (maxNearDistance > 0.0) {
            m_near = maxNearDistance;
            m_far = 10.0 * maxNearDistance;
        } else {
            m_near = 1.0;
            m_far = 10.0;
        }
        return;
    }
    // The range grows by 0.1% at each end.
    double n = m_near > 0.0 ? m_near * 0.999 : m_near * 1.001;
    // The factor depends on the sign so that far always moves outwards: 100 becomes 100.1 and -10
    // becomes -9.99.
    double f = m_far > 0.0 ? m_far * 1.001 : m_far * 0.999;
    if (m_projection == eORTHOGRAPHIC) {
        // An orthographic range may be negative and is used without the ratio test.
        if (n < f) {
            m_near = n;
            m_far = f;
        } else {
            m_near = -1.0;
            m_far = 1.0;
        }
        return;
    }
    // The whole range is behind the eye, where a perspective view can see nothing.
    if (f <= 0.0) {
        m_near = 1.0;
        m_far = 10.0;
        return;
    }
    // The smallest near that keeps near / far at the wanted ratio: f = 5000 with ratio 0.001 gives
    // 5.
    double m = f * minZRatio;
    if (n >= m) {
        m_far = f;
        // Near must stay below far, or HasValidFrustum would reject the camera.
        m_near = n == f ? f * 0.5 : n;
    } else if (maxNearDistance > 0.0) {
        if (minFarDistance > 0.0) {
            // With both limits set, far is capped first and the ratio applied to the capped value.
            // For f = 5000, ratio 0.001, near limit 0.5 and far limit 1000, far is 1000, m drops
            // to 1 and near is 0.5, so the ratio may end below minZRatio.
            if (f > minFarDistance) {
                m_far = minFarDistance;
                m = minFarDistance * minZRatio;
            } else {
                m_far = f;
            }
            m_near = std::min(m, maxNearDistance);
        } else if (m <= maxNearDistance) {
            m_near = m;
            m_far = f;
        } else {
            // Near is held at its limit and far is pulled in to keep the ratio: 0.5 at 0.001 gives
            // 500, even when the box reaches farther.
            m_near = maxNearDistance;
            m_far = maxNearDistance / minZRatio;
        }
    } else if (minFarDistance > 0.0) {
        m_far = std::min(f, minFarDistance);
        m_near = m_far * minZRatio;
    } else {
        m_near = m;
        m_far = f;
    }
}

// Read takes the fields in this same order, so the two must change together.
void LcNvCamera::Write(LcUWriteStream *stream) const
{
    stream->WriteEnum(static_cast<unsigned>(m_projection));
    stream->WriteFloatArray(m_position.GetValue(), 3);
    stream->WriteFloatArray(m_rotation.GetValue(), 4);
    stream->WriteFloat(m_aspect_ratio);
    stream->WriteFloat(m_height_field);
    stream->WriteFloat(m_near);
    stream->WriteFloat(m_far);
}

void LcNvCamera::Read(LcUReadStream *stream)
{
    unsigned projection = stream->ReadEnum();
    m_projection = static_cast<Projection>(projection);
    // Seeded with the present values, because a stream in error reads nothing into the array.
    double position[3] = {m_position[0], m_position[1], m_position[2]};
    stream->ReadFloatArray(position, 3);
    m_position.SetValue(position);
    double rotation[4] = {m_rotation[0], m_rotation[1], m_rotation[2], m_rotation[3]};
    stream->ReadFloatArray(rotation, 4);
    m_rotation.SetValue(rotation);
    m_aspect_ratio = stream->ReadFloat();
    m_height_field = stream->ReadFloat();
    m_near = stream->ReadFloat();
    m_far = stream->ReadFloat();
    // Reported once everything is read: a stream in error reads nothing more.
    if (projection > 1)
        stream->SetError(LcUStream::ePARSE_ERROR);
}

void LcNvCamera::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kCamera);
    SerialiseAttributesXML(stream);
    SerialiseContentsXML(stream);
    stream->EndElement();
}

// Passing addresses lets the same calls serve reading and writing; the stream decides the
// direction.
void LcNvCamera::SerialiseAttributesXML(LcUXMLStream *stream)
{
    stream->ValueCallback(kProjection, projectionCallback, this);
    stream->ValueDouble(kNear, &m_near);
    stream->ValueDouble(kFar, &m_far);
    stream->ValueDouble(kAspect, &m_aspect_ratio);
    stream->ValueDouble(kHeight, &m_height_field);
}

void LcNvCamera::SerialiseContentsXML(LcUXMLStream *stream)
{
    // positionCallback opens and closes the element itself, as the position's own SerialiseXML is
    // called inside it.
    stream->ChildElement(kPosition, positionCallback, this);
    stream->ChildElement(kRotation, LcLRotation3f::elementCallback, &m_rotation);
}

void LcNvCamera::elementCallback(LcUXMLStream *stream, const unsigned short *, void *camera)
{
    static_cast<LcNvCamera *>(camera)->SerialiseXML(stream);
}

void LcNvCamera::positionCallback(LcUXMLStream *stream, const unsigned short *, void *camera)
{
    stream->BeginElement(kPosition);
    static_cast<LcNvCamera *>(camera)->m_position.SerialiseXML(stream);
    stream->EndElement();
}

void LcNvCamera::projectionCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcNvCamera *camera = static_cast<LcNvCamera *>(data);
    if (stream->IsWriting()) {
        // An unknown projection, which the binary Read can leave in the camera, is only reported
        // here.
        if (!LcNvXMLEnum::Write(stream, name, kProjectionNames, 2,
                                static_cast<unsigned>(camera->m_projection)))
            LcUError::Post(LcUError::eWARNING, &s_component, "Invalid projection value: %d",
                           static_cast<int>(camera->m_projection));
        return;
    }
    unsigned value = 0;
    LcUStringBuffer text;
    int found = LcNvXMLEnum::Read(stream, name, kProjectionNames, 2, &value, &text);
    // A positive result is a known name and a negative one an unknown name, which falls back to
    // perspective; 0 leaves the projection as it was.
    if (found > 0) {
        camera->m_projection = static_cast<Projection>(value);
    } else if (found < 0) {
        LcUError::Post(LcUError::eWARNING, &s_component, "Invalid projection value: %s",
                       text.GetString() ? text.GetString() : "");
        camera->m_projection = ePERSPECTIVE;
    }
}
