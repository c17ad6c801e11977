// The viewpoint: parts, copying and comparison, render camera, clip planes,
// transforms, and the stream and XML forms.
#include "viewpoint/LcNvViewPoint.h"

#include <algorithm>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "matrix/LcLMatrix3f.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "xml/LcNvXMLEnum.h"
#include "xml/LcUXMLStream.h"
#include "xml/LcUXMLValueAdapter.h"

namespace
{

// Shared by the whole class: Initialise and Terminate go through it, and both PostWarning
// overloads name it as the source of their messages, so a listener can pick out this class's
// warnings by component.
LcUComponent s_component;

// The element and attribute names serve writing and reading alike. floatCallback also compares
// against kFocal, kLinear, kAngular and kFov to find its field, so an attribute registered under
// another name would end in its "Unrecognised attribute name" branch.
constexpr LcUWideLiteral kViewpoint(u"viewpoint");
constexpr LcUWideLiteral kParadigm(u"paradigm");
constexpr LcUWideLiteral kRender(u"render");
constexpr LcUWideLiteral kLighting(u"lighting");
constexpr LcUWideLiteral kFocal(u"focal");
constexpr LcUWideLiteral kLinear(u"linear");
constexpr LcUWideLiteral kAngular(u"angular");
constexpr LcUWideLiteral kFov(u"fov");
constexpr LcUWideLiteral kCamera(u"camera");
constexpr LcUWideLiteral kPrimitives(u"primitives");
constexpr LcUWideLiteral kUp(u"up");
constexpr LcUWideLiteral kTilt(u"tilt");
constexpr LcUWideLiteral kMin(u"min");
constexpr LcUWideLiteral kMax(u"max");
constexpr LcUWideLiteral kPolygons(u"polygons");
constexpr LcUWideLiteral kLines(u"lines");
constexpr LcUWideLiteral kPoints(u"points");
constexpr LcUWideLiteral kSnapPoints(u"snappoints");

// Each row pairs an enumerator's number with its spelling in documents. The callbacks pass the row
// counts of these three tables as literals (13, 5 and 4), so adding or removing a row means
// changing the count there too.
const LcNvXMLEnum::Entry kParadigmNames[] = {
    {0, "fixed"},         {1, "swivel"},       {2, "examine"}, {3, "walk"}, {4, "fly"},
    {5, "turntable"},     {6, "app"},          {7, "zoom"},    {8, "pan"},  {9, "pan_world"},
    {10, "swivel_world"}, {11, "orbit_world"}, {12, "zoombox"}};
const LcNvXMLEnum::Entry kRenderNames[] = {
    {0, "textured"}, {1, "preview"}, {2, "shaded"}, {3, "wireframe"}, {4, "hiddenline"}};
const LcNvXMLEnum::Entry kLightingNames[] = {{0, "none"}, {1, "user"}, {2, "headlight"}, {3, "full"}};

// Paradigm property bits, one row per paradigm 0..12.
enum : unsigned
{
    // Single bits, so that a row of the table can combine them with OR and HasProperty can test
    // one with AND.
    kFixedFocal = 1,
    kWorldUp = 2,
    kModelCentred = 4,
    kPerspectiveOnly = 8,
    kGravity = 16
};
// The row position is the numeric value of the paradigm, so rows must stay in enum order. Walk is
// row 3 and holds 2 | 8 | 16 = 26: world up based, perspective only and gravity allowed, but
// neither fixed focal nor model centred.
const unsigned kParadigmProperties[LcNvViewPoint::eNUM_PARADIGMS] = {
    0,                                      // fixed
    0,                                      // swivel
    kFixedFocal | kModelCentred,            // examine
    kWorldUp | kPerspectiveOnly | kGravity, // walk
    kPerspectiveOnly,                       // fly
    kFixedFocal | kWorldUp | kModelCentred, // turntable
    0,                                      // app
    kFixedFocal,                            // zoom
    kModelCentred,                          // pan
    kWorldUp | kModelCentred,               // pan_world
    kWorldUp,                               // swivel_world
    kFixedFocal | kWorldUp,                 // orbit_world
    kFixedFocal,                            // zoombox
};

// A paradigm read from a document may be any 32-bit value: only 0..12 index
// the table.
int HasProperty(LcNvViewPoint::Paradigm p, unsigned bit)
{
    // The unsigned conversion lets one comparison reject both ends: 13 fails it, and -1 becomes
    // 4294967295 and fails it as well. The && then stops before the table is indexed.
    unsigned index = static_cast<unsigned>(p);
    return index < LcNvViewPoint::eNUM_PARADIGMS && (kParadigmProperties[index] & bit) != 0;
}

// The primitives mask as four flags while the XML stream works on it.
class PrimitivesAdapter : public LcUXMLValueAdapter
{
public:
    // Splits the current mask into 0/1 flags, so writing has its values ready: a mask of 5 gives
    // 1, 0, 1, 0 for polygons, lines, points and snap points.
    explicit PrimitivesAdapter(LcNvViewPoint *vp) : m_vp(vp)
    {
        unsigned mask = vp->GetPrimitives();
        m_flags[0] = (mask & 1) != 0;
        m_flags[1] = (mask & 2) != 0;
        m_flags[2] = (mask & 4) != 0;
        m_flags[3] = (mask & 8) != 0;
    }
    // Joins the flags back into a mask: flags 1, 0, 1, 0 give 1 | 4 = 5. Any non-zero flag counts
    // as set, and mask bits above 8 are not carried over. Going through SetPrimitives also marks
    // the part as present, which primitivesCallback leaves to this method.
    void Apply() override
    {
        unsigned mask = 0;
        for (int i = 0; i < 4; ++i)
            if (m_flags[i])
                mask |= 1u << i;
        m_vp->SetPrimitives(mask);
    }
    // Public because primitivesCallback gives the stream the address of each flag. The index is
    // the bit position in the mask, which both the constructor and Apply rely on.
    int m_flags[4];

private:
    LcNvViewPoint *m_vp;
};

// The format must hold exactly one %d for the value.
void PostWarning(const char *format, int value)
{
    LcUError::Post(LcUError::eWARNING, &s_component, format, value);
}

// The text goes in as an argument of "%s", so a percent sign in it is printed and not taken as a
// conversion.
void PostWarning(const char *text)
{
    LcUError::Post(LcUError::eWARNING, &s_component, "%s", text);
}

} // namespace

// The classes this one depends on are started only when the component's own Initialise answers
// non-zero. Terminate has the same guard, which keeps the starts and stops of the dependencies
// paired. The result is 1 in either case.
int LcNvViewPoint::Initialise()
{
    if (s_component.Initialise("LcNvViewPoint", "zunav viewpoint/LcNvViewPoint.cpp")) {
        LcNvCamera::Initialise();
        LcUString::Initialise();
    }
    return 1;
}

// Stops the dependencies in the reverse of the order in which Initialise started them.
int LcNvViewPoint::Terminate()
{
    if (s_component.Terminate()) {
        LcUString::Terminate();
        LcNvCamera::Terminate();
    }
    return 1;
}

int LcNvViewPoint::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcNvViewPoint::GetComponent()
{
    return &s_component;
}

int LcNvViewPoint::IsParadigmFixedFocalPoint(Paradigm p)
{
    return HasProperty(p, kFixedFocal);
}

int LcNvViewPoint::IsParadigmWorldUpBased(Paradigm p)
{
    return HasProperty(p, kWorldUp);
}

int LcNvViewPoint::IsParadigmModelCentered(Paradigm p)
{
    return HasProperty(p, kModelCentred);
}

// Also decides collision detection, because IsParadigmCollisionDetectionAllowed forwards to this
// test. In the table that means walk and fly.
int LcNvViewPoint::IsParadigmPerspectiveOnly(Paradigm p)
{
    return HasProperty(p, kPerspectiveOnly);
}

int LcNvViewPoint::IsParadigmGravityAllowed(Paradigm p)
{
    return HasProperty(p, kGravity);
}

// A new viewpoint carries no parts, so these values are only defined placeholders until a setter,
// a copy or a read sets the part bit. World up starts as a proper unit vector, (0, 1, 0), not as
// zero.
LcNvViewPoint::LcNvViewPoint()
    : m_parts(0), m_world_up(0.0, 1.0, 0.0), m_focal_distance(0.0), m_linear_speed(0.0), m_angular_speed(0.0),
      m_paradigm(eFIXED), m_tilt_min(0.0), m_tilt_max(0.0), m_lighting(eLIGHTING_NONE),
      m_render_style(eTEXTURED), m_preferred_fov(0.0), m_primitives(0)
{}

// Delegating to the default constructor first gives defined values to the fields that CopyFrom
// skips because the other viewpoint lacks them.
LcNvViewPoint::LcNvViewPoint(const LcNvViewPoint &other) : LcNvViewPoint()
{
    CopyFrom(other, eALL);
}

LcNvViewPoint &LcNvViewPoint::operator=(const LcNvViewPoint &other)
{
    // Needed for correctness, not speed: the next step clears m_parts, so assigning a viewpoint to
    // itself would otherwise lose all its parts.
    if (this != &other) {
        // CopyFrom keeps part bits outside its mask. Clearing first also drops bits beyond eALL,
        // which SetParts can store.
        m_parts = 0;
        CopyFrom(other, eALL);
    }
    return *this;
}

void LcNvViewPoint::CopyFrom(const LcNvViewPoint &o, unsigned mask)
{
    unsigned take = mask & o.m_parts;
    // Inside mask the other viewpoint decides, outside it the own bits stay. With mask 0x018,
    // other parts 0x009 and own parts 0x030, take is 0x008 and the result is 0x008 | 0x020 =
    // 0x028: focal distance is gained, linear speed is removed and angular speed stays. The field
    // of a removed part keeps its old value, which no longer has a meaning.
    m_parts = take | (m_parts & ~mask);
    if (take & eCAMERA)
        m_camera = o.m_camera;
    if (take & eVIEWER)
        m_viewer = o.m_viewer;
    if (take & eWORLD_UP_VECTOR)
        m_world_up = o.m_world_up;
    if (take & eFOCAL_DISTANCE)
        m_focal_distance = o.m_focal_distance;
    if (take & eLINEAR_SPEED)
        m_linear_speed = o.m_linear_speed;
    if (take & eANGULAR_SPEED)
        m_angular_speed = o.m_angular_speed;
    if (take & ePARADIGM)
        m_paradigm = o.m_paradigm;
    if (take & eTILT_LIMITS) {
        m_tilt_min = o.m_tilt_min;
        m_tilt_max = o.m_tilt_max;
    }
    if (take & eLIGHTING)
        m_lighting = o.m_lighting;
    if (take & eRENDER_STYLE)
        m_render_style = o.m_render_style;
    if (take & ePREFERRED_FOV)
        m_preferred_fov = o.m_preferred_fov;
    if (take & ePRIMITIVES)
        m_primitives = o.m_primitives;
}

int LcNvViewPoint::Equals(const LcNvViewPoint &o, unsigned mask) const
{
    unsigned parts = mask & m_parts;
    // A part carried by one side only makes the two unequal at once. Past this point both sides
    // carry every part in parts, and a part missing from both is not compared, so leftover field
    // values cannot affect the result.
    if (parts != (mask & o.m_parts))
        return 0;
    if ((parts & eCAMERA) && m_camera != o.m_camera)
        return 0;
    if ((parts & eVIEWER) && m_viewer != o.m_viewer)
        return 0;
    // Floating-point parts are compared exactly, with no tolerance, so a value that has gone
    // through rounding may compare as different.
    if ((parts & eWORLD_UP_VECTOR) && (m_world_up[0] != o.m_world_up[0] || m_world_up[1] != o.m_world_up[1] ||
                                       m_world_up[2] != o.m_world_up[2]))
        return 0;
    if ((parts & eFOCAL_DISTANCE) && m_focal_distance != o.m_focal_distance)
        return 0;
    if ((parts & eLINEAR_SPEED) && m_linear_speed != o.m_linear_speed)
        return 0;
    if ((parts & eANGULAR_SPEED) && m_angular_speed != o.m_angular_speed)
        return 0;
    if ((parts & ePARADIGM) && m_paradigm != o.m_paradigm)
        return 0;
    if ((parts & eTILT_LIMITS) && (m_tilt_min != o.m_tilt_min || m_tilt_max != o.m_tilt_max))
        return 0;
    if ((parts & eLIGHTING) && m_lighting != o.m_lighting)
        return 0;
    if ((parts & eRENDER_STYLE) && m_render_style != o.m_render_style)
        return 0;
    if ((parts & ePREFERRED_FOV) && m_preferred_fov != o.m_preferred_fov)
        return 0;
    if ((parts & ePRIMITIVES) && m_primitives != o.m_primitives)
        return 0;
    return 1;
}

// The viewer's own flag is not enough, since the paradigm must allow collisions too. A viewpoint
// that was never given a paradigm holds eFIXED and therefore answers 0. ViewerClipLimits uses this
// to choose its first-person case.
int LcNvViewPoint::IsCollisionDetection() const
{
    return HasPart(eVIEWER) && m_viewer.IsCollisionDetection() && IsParadigmCollisionDetectionAllowed();
}

int LcNvViewPoint::IsGravity() const
{
    return HasPart(eVIEWER) && m_viewer.IsGravity() && IsParadigmGravityAllowed();
}

LcNvCamera LcNvViewPoint::GetRenderCamera() const
{
    // Works on a copy, so the stored camera remains the eye of the viewer. In third person only
    // the position and rotation of the copy are replaced, and the rest is returned as it was.
    LcNvCamera camera = m_camera;
    if (!HasPart(eVIEWER) || m_viewer.GetCameraMode() != LcNvViewer::eTHIRD_PERSON)
        return camera;
    LcLTransform3f t0;
    t0.SetValue(m_camera.GetRotation(), m_camera.GetPosition().Vec());
    LcLRotation3f r(LcLUnitVec3f(1.0, 0.0, 0.0), -m_viewer.GetFirstToThirdAngle());
    LcLTransform3f t1(r);
    // The pull-back lies along the camera's local +Z, behind the eye. A distance of 4 with a
    // parameter of 0.5 gives an offset of 2, and a parameter of 0 leaves the camera at the eye.
    LcLVec3f offset(0.0, 0.0, m_viewer.GetFirstToThirdDistance() * m_viewer.GetFirstToThirdParam());
    // Vectors multiply from the left here, so factors on the right apply later. The offset is
    // turned by the tilt, which swings the camera up around the eye while it looks down at it. The
    // eye's placement t0 must come last, so that tilt and pull-back happen in the eye's own axes
    // and not in the world's.
    t1.TranslateRight(offset * LcLMatrix3f(r));
    t1.MultRight(t0);
    LcLVec3f s, t;
    LcLMatrix3f so, rot;
    // Factor splits the combined transform. Only the rotation and translation are used, as a
    // camera has no place for the scale parts.
    t1.Factor(&s, &so, &rot, &t);
    camera.SetPosition(LcLPos3f(t[0], t[1], t[2]));
    camera.SetRotation(rot.ConvertRotation());
    return camera;
}

// Works out the largest near distance that suits the viewer and merges it into the caller's
// limits. Without a viewer part, or in first person without collision detection, the limits come
// back untouched.
void LcNvViewPoint::ViewerClipLimits(double *maxNearDistance, double *minFarDistance, int adjustCamera)
{
    if (!HasPart(eVIEWER))
        return;
    double a;
    if (m_viewer.GetCameraMode() == LcNvViewer::eFIRST_PERSON && IsCollisionDetection()) {
        // Half the collision radius keeps the near plane closer to the eye than anything the
        // viewer can collide with: a radius of 0.3 gives 0.15.
        a = m_viewer.GetRadius() * 0.5;
    } else if (m_viewer.GetCameraMode() == LcNvViewer::eTHIRD_PERSON) {
        double reach = m_viewer.GetFirstToThirdParam() * m_viewer.GetFirstToThirdDistance();
        // In third person the near plane may reach up to the viewer's body but not into it. With a
        // reach of 3 and a radius of 0.3 this gives 2.7. With a reach of 0.2 the difference is
        // -0.1, so half the radius, 0.15, takes over and the distance stays positive for any
        // positive radius.
        a = std::max(reach - m_viewer.GetRadius(), m_viewer.GetRadius() * 0.5);
        if (adjustCamera) {
            // Makes sure the viewer is inside the view depth before the planes are adjusted
            // further. With a reach of 3 and a height of 1.8, near is lowered to at most 2.7 and
            // far is raised to at least 4.8.
            if (m_camera.GetNear() > a)
                m_camera.SetNear(a);
            if (m_camera.GetFar() < reach + m_viewer.GetHeight())
                m_camera.SetFar(reach + m_viewer.GetHeight());
        }
    } else {
        return;
    }
    // A near limit of 0 means that the caller set none, so it is replaced; otherwise the smaller
    // value wins.
    if (*maxNearDistance == 0.0 || *maxNearDistance > a)
        *maxNearDistance = a;
    // Must follow the near limit's update, because it compares with the new value. A far limit
    // below the near limit would contradict it and is reset to 0: near 2.7 with far 1 leaves far
    // at 0.
    if (*minFarDistance < *maxNearDistance)
        *minFarDistance = 0.0;
}

void LcNvViewPoint::AdjustClipPlanes(const LcLBox3f &box, double maxNearDistance, double minFarDistance,
                                     double minZRatio)
{
    // The limits are by-value parameters, so only the local copies change. The call may also move
    // near and far of m_camera, so it has to come before the camera's own adjustment.
    ViewerClipLimits(&maxNearDistance, &minFarDistance, 1);
    m_camera.AdjustClipPlanes(box, maxNearDistance, minFarDistance, minZRatio);
}

void LcNvViewPoint::AdjustClipPlanes(double maxNearDistance, double minFarDistance, double minZRatio)
{
    ViewerClipLimits(&maxNearDistance, &minFarDistance, 1);
    m_camera.AdjustClipPlanes(maxNearDistance, minFarDistance, minZRatio);
}

void LcNvViewPoint::Transform(const LcLTransform3f &transform)
{
    if (HasPart(eCAMERA))
        m_camera.Transform(transform);
    // World up is a direction, so only the linear part of the transform applies and a translation
    // leaves it alone.
    if (HasPart(eWORLD_UP_VECTOR))
        m_world_up = LcLUnitVec3f(m_world_up.Vec() * transform.GetLinear());
    // HasPart answers yes when at least one of the given bits is set, hence the separate tests
    // further down. Without either trait the factoring is skipped and speed and viewer keep their
    // size.
    if (HasPart(eLINEAR_SPEED | eVIEWER) &&
        (transform.GetTraits() & (LcLTransform3f::eUNIFORM_SCALE | LcLTransform3f::eLINEAR)) != 0) {
        LcLVec3f s, t;
        LcLMatrix3f so, rot;
        transform.Factor(&s, &so, &rot, &t);
        // Speed and viewer take a single factor, so the three axis scales are averaged: 2, 2, 2
        // gives 2, and so does 1, 2, 3.
        double scale = (s[0] + s[1] + s[2]) * 0.3333333333333333;
        if (HasPart(eLINEAR_SPEED))
            m_linear_speed *= scale;
        if (HasPart(eVIEWER))
            m_viewer.ScaleBy(scale);
    }
}

LcLBox3f LcNvViewPoint::ViewerBoundingBox() const
{
    LcLBox3f box;
    box.MakeEmpty();
    if (!HasPart(eVIEWER))
        return box;
    box = m_viewer.BoundingBox();
    if (HasPart(eCAMERA)) {
        // The viewer's box is relative to the eye, so it is turned first and moved second; the
        // other order would swing the eye's position around the world origin. Without a camera
        // part the box stays in the viewer's own coordinates.
        box.Transform(LcLMatrix3f(m_camera.GetRotation()));
        box.Translate(m_camera.GetPosition().Vec());
    }
    return box;
}

void LcNvViewPoint::Write(LcUWriteStream *stream, unsigned mask) const
{
    // The bit field goes first because it is the only record of which parts follow. Parts 0x049
    // with mask 0xFF8 write 0x048, then the focal distance and the paradigm. The order of the
    // parts below is the format and must match Read.
    unsigned m = mask & m_parts;
    stream->WriteBitfield(m);
    if (m & eCAMERA)
        m_camera.Write(stream);
    if (m & eVIEWER)
        m_viewer.Write(stream);
    if (m & eWORLD_UP_VECTOR)
        stream->WriteFloatArray(m_world_up.GetValue(), 3);
    if (m & eFOCAL_DISTANCE)
        stream->WriteFloat(m_focal_distance);
    if (m & eLINEAR_SPEED)
        stream->WriteFloat(m_linear_speed);
    if (m & eANGULAR_SPEED)
        stream->WriteFloat(m_angular_speed);
    if (m & ePARADIGM)
        stream->WriteEnum(static_cast<unsigned>(m_paradigm));
    if (m & eTILT_LIMITS) {
        stream->WriteFloat(m_tilt_min);
        stream->WriteFloat(m_tilt_max);
    }
    if (m & eLIGHTING)
        stream->WriteEnum(static_cast<unsigned>(m_lighting));
    if (m & eRENDER_STYLE)
        stream->WriteEnum(static_cast<unsigned>(m_render_style));
    if (m & ePREFERRED_FOV)
        stream->WriteFloat(m_preferred_fov);
    if (m & ePRIMITIVES)
        stream->WriteBitfield(m_primitives);
}

void LcNvViewPoint::Read(LcUReadStream *stream, unsigned mask)
{
    unsigned b = stream->ReadBitfield();
    // Bits beyond eALL are dropped here, since no field belongs to them. Fields of parts that are
    // not read keep their old values without a part bit.
    m_parts = mask & b & eALL;
    unsigned m = m_parts;
    // An enumeration out of range is kept and reported once the whole
    // viewpoint is read: a stream in error reads nothing more.
    int outOfRange = 0;
    if (m & eCAMERA) {
        LcUStream::ErrorId before = stream->GetError();
        m_camera.Read(stream);
        // A parse error raised by the camera itself is lifted, so that the remaining parts can
        // still be read, and is raised again at the end. An error that was there before, or one of
        // another kind, stays in force.
        if (before == LcUStream::eNO_ERROR && stream->GetError() == LcUStream::ePARSE_ERROR) {
            stream->SetError(LcUStream::eNO_ERROR);
            outOfRange = 1;
        }
    }
    if (m & eVIEWER)
        m_viewer.Read(stream);
    if (m & eWORLD_UP_VECTOR) {
        // Filled from the current vector so that the array holds defined values whatever the read
        // does.
        double up[3] = {m_world_up[0], m_world_up[1], m_world_up[2]};
        stream->ReadFloatArray(up, 3);
        m_world_up.SetUnitValue(up[0], up[1], up[2]);
    }
    if (m & eFOCAL_DISTANCE)
        m_focal_distance = stream->ReadFloat();
    if (m & eLINEAR_SPEED)
        m_linear_speed = stream->ReadFloat();
    if (m & eANGULAR_SPEED)
        m_angular_speed = stream->ReadFloat();
    if (m & ePARADIGM) {
        // Held as unsigned, so one comparison catches every value past the last paradigm: 13 is
        // stored as it is and only flagged.
        unsigned v = stream->ReadEnum();
        m_paradigm = static_cast<Paradigm>(v);
        outOfRange |= v >= eNUM_PARADIGMS;
    }
    if (m & eTILT_LIMITS) {
        m_tilt_min = stream->ReadFloat();
        m_tilt_max = stream->ReadFloat();
    }
    if (m & eLIGHTING) {
        unsigned v = stream->ReadEnum();
        m_lighting = static_cast<Lighting>(v);
        outOfRange |= v > eLIGHTING_FULL;
    }
    if (m & eRENDER_STYLE) {
        unsigned v = stream->ReadEnum();
        m_render_style = static_cast<RenderStyle>(v);
        outOfRange |= v > eHIDDENLINE;
    }
    if (m & ePREFERRED_FOV)
        m_preferred_fov = stream->ReadFloat();
    if (m & ePRIMITIVES)
        m_primitives = stream->ReadBitfield();
    // Set last, and only on a stream without an error, so that an earlier and more serious error
    // is not replaced.
    if (outOfRange && !stream->IsError())
        stream->SetError(LcUStream::ePARSE_ERROR);
}

// One sequence of calls serves both directions, and each callback asks the stream whether it is
// writing. Attributes come before child elements. m_parts is not cleared first, so reading into a
// viewpoint that already carries parts adds to them; start from a new one for an exact copy.
void LcNvViewPoint::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kViewpoint);
    stream->ValueCallback(kParadigm, paradigmCallback, this);
    stream->ValueCallback(kRender, renderCallback, this);
    stream->ValueCallback(kLighting, lightingCallback, this);
    stream->ValueCallback(kFocal, floatCallback, this);
    stream->ValueCallback(kLinear, floatCallback, this);
    stream->ValueCallback(kAngular, floatCallback, this);
    stream->ValueCallback(kFov, floatCallback, this);
    stream->ChildElement(kCamera, cameraCallback, this);
    stream->ChildElement(kPrimitives, primitivesCallback, this);
    stream->ChildElement(kUp, upvectorCallback, this);
    stream->ChildElement(kTilt, tiltCallback, this);
    stream->EndElement();
}

// Has the callback signature so that an enclosing element can hold a viewpoint as a child. The
// data pointer must have been made from an LcNvViewPoint pointer, as the cast back from void is
// unchecked.
void LcNvViewPoint::elementCallback(LcUXMLStream *stream, const unsigned short *, void *viewpoint)
{
    static_cast<LcNvViewPoint *>(viewpoint)->SerialiseXML(stream);
}

namespace
{

// One enumeration attribute of the viewpoint: written when the part is set,
// read into the field with its part bit (the fallback when the name is unknown).
template <typename Enum>
void EnumAttribute(LcUXMLStream *stream, const unsigned short *name, LcNvViewPoint *vp, unsigned part,
                   const LcNvXMLEnum::Entry *table, int count, Enum current, Enum fallback,
                   const char *writeMessage, const char *readMessage, void (LcNvViewPoint::*set)(Enum))
{
    if (stream->IsWriting()) {
        if (!vp->HasPart(part))
            return;
        // A number without a table row, such as a paradigm of 13 kept by Read, has no name to
        // write; the warning reports the number.
        if (!LcNvXMLEnum::Write(stream, name, table, count, static_cast<unsigned>(current)))
            PostWarning(writeMessage, static_cast<int>(current));
        return;
    }
    unsigned value = 0;
    // The sign of the result separates three cases: positive is a known name, negative an unknown
    // one, which warns and stores the fallback, and zero leaves both field and part bit alone.
    // Storing goes through the setter, which also sets the part bit.
    int found = LcNvXMLEnum::Read(stream, name, table, count, &value, nullptr);
    if (found > 0) {
        (vp->*set)(static_cast<Enum>(value));
    } else if (found < 0) {
        PostWarning(readMessage);
        (vp->*set)(fallback);
    }
}

} // namespace

void LcNvViewPoint::paradigmCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcNvViewPoint *vp = static_cast<LcNvViewPoint *>(data);
    // An unknown paradigm name becomes walk, which differs from the constructor's eFIXED: the
    // fallback marks the part as present, while the constructor's value belongs to a part that is
    // absent.
    EnumAttribute(stream, name, vp, ePARADIGM, kParadigmNames, 13, vp->m_paradigm, eWALK,
                  "Unrecognised paradigm value: %d", "Unrecognised paradigm value",
                  &LcNvViewPoint::SetParadigm);
}

void LcNvViewPoint::renderCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcNvViewPoint *vp = static_cast<LcNvViewPoint *>(data);
    EnumAttribute(stream, name, vp, eRENDER_STYLE, kRenderNames, 5, vp->m_render_style, eSHADED,
                  "Unrecognised render style value: %d", "Unrecognised render style value",
                  &LcNvViewPoint::SetRenderStyle);
}

void LcNvViewPoint::lightingCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcNvViewPoint *vp = static_cast<LcNvViewPoint *>(data);
    EnumAttribute(stream, name, vp, eLIGHTING, kLightingNames, 4, vp->m_lighting, eLIGHTING_HEADLIGHT,
                  "Unrecognised lighting mode value: %d", "Unrecognised lighting mode value",
                  &LcNvViewPoint::SetLighting);
}

void LcNvViewPoint::floatCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcNvViewPoint *vp = static_cast<LcNvViewPoint *>(data);
    // The attribute name selects both the field and its part bit, so one callback serves four
    // attributes. A new one needs a branch here as well as a ValueCallback in SerialiseXML.
    double *field;
    unsigned part;
    if (LcUWideString::Equal(name, kFocal)) {
        field = &vp->m_focal_distance;
        part = eFOCAL_DISTANCE;
    } else if (LcUWideString::Equal(name, kLinear)) {
        field = &vp->m_linear_speed;
        part = eLINEAR_SPEED;
    } else if (LcUWideString::Equal(name, kAngular)) {
        field = &vp->m_angular_speed;
        part = eANGULAR_SPEED;
    } else if (LcUWideString::Equal(name, kFov)) {
        field = &vp->m_preferred_fov;
        part = ePREFERRED_FOV;
    } else {
        PostWarning("Unrecognised attribute name");
        return;
    }
    if (stream->IsWriting()) {
        if (vp->HasPart(part))
            stream->ValueDouble(name, field);
        return;
    }
    // Read into a local, so a malformed number changes neither the field nor the part bit. For
    // focal="12,5" the result is negative: one warning is posted and the focal distance stays
    // absent, while linear=" 3.5 " is accepted with its blanks.
    double value = 0.0;
    int found = LcNvXMLEnum::ReadDouble(stream, name, &value);
    if (found > 0) {
        *field = value;
        vp->m_parts |= part;
    } else if (found < 0) {
        PostWarning("Invalid number in a viewpoint attribute");
    }
}

void LcNvViewPoint::cameraCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    LcNvViewPoint *vp = static_cast<LcNvViewPoint *>(data);
    if (stream->IsWriting() && !vp->HasPart(eCAMERA))
        return;
    // The camera is given the stream directly, with no BeginElement here, unlike the up vector
    // below.
    vp->m_camera.SerialiseXML(stream);
    if (!stream->IsWriting())
        vp->m_parts |= eCAMERA;
}

void LcNvViewPoint::primitivesCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    LcNvViewPoint *vp = static_cast<LcNvViewPoint *>(data);
    if (stream->IsWriting() && !vp->HasPart(ePRIMITIVES))
        return;
    // The stream gets addresses inside this object, so it is created on the heap and handed over
    // through AddValueAdapter instead of living on this function's stack. Nothing here deletes it
    // or sets the part bit; the mask changes only when Apply runs.
    PrimitivesAdapter *adapter = new PrimitivesAdapter(vp);
    stream->AddValueAdapter(adapter);
    stream->BeginValueElement(kPrimitives);
    stream->ValueInt32(kPolygons, &adapter->m_flags[0]);
    stream->ValueInt32(kLines, &adapter->m_flags[1]);
    stream->ValueInt32(kPoints, &adapter->m_flags[2]);
    stream->ValueInt32(kSnapPoints, &adapter->m_flags[3]);
    stream->EndElement();
}

void LcNvViewPoint::upvectorCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    LcNvViewPoint *vp = static_cast<LcNvViewPoint *>(data);
    if (stream->IsWriting() && !vp->HasPart(eWORLD_UP_VECTOR))
        return;
    stream->BeginElement(kUp);
    vp->m_world_up.SerialiseXML(stream);
    stream->EndElement();
    // The part bit is set only when reading; when writing, the test above has already shown it to
    // be present.
    if (!stream->IsWriting())
        vp->m_parts |= eWORLD_UP_VECTOR;
}

void LcNvViewPoint::tiltCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    LcNvViewPoint *vp = static_cast<LcNvViewPoint *>(data);
    if (stream->IsWriting() && !vp->HasPart(eTILT_LIMITS))
        return;
    stream->BeginValueElement(kTilt);
    // The stream works directly on the two fields, and one part bit covers both limits, so they
    // are present or absent together.
    stream->ValueDouble(kMin, &vp->m_tilt_min);
    stream->ValueDouble(kMax, &vp->m_tilt_max);
    stream->EndElement();
    if (!stream->IsWriting())
        vp->m_parts |= eTILT_LIMITS;
}
