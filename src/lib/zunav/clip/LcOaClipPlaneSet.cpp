// Clip-plane sets: editing, stream and XML forms.
#include "clip/LcOaClipPlaneSet.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Keeps plane 0 in m_first and further planes in m_planes, and hides that split behind one index.
// Edit is the way planes come into being: selecting a position and reading a stream both go
// through it, while the XML reader appends planes itself. The binary form depends on the format
// version, and the XML form runs through static callbacks that get the set back from a data
// pointer. The component state at the top is shared by all sets, and single planes post their
// warnings under it as well.
LcUComponent s_component;
const LcUComponent *s_report_component = nullptr;

constexpr LcUWideLiteral kClipPlane(u"clipplane");
constexpr LcUWideLiteral kClipPlaneSet(u"clipplaneset");
constexpr LcUWideLiteral kLinked(u"linked");
constexpr LcUWideLiteral kCurrent(u"current");
constexpr LcUWideLiteral kRange(u"range");
constexpr LcUWideLiteral kClipPlanes(u"clipplanes");

// Format versions at which the set's stream form grew.
constexpr int kPlaneListVersion = 5;
constexpr int kRangeVersion = 18;

// MakeEmpty works on an existing box, so this wraps it into a value that the constructor's
// initialiser list can use.
LcLBox3f EmptyBox()
{
    LcLBox3f box;
    box.MakeEmpty();
    return box;
}

void ReadPlane(LcUReadStream &stream, LcOaClipPlane *plane)
{
    stream >> *plane;
}

} // namespace

// ---------------------------------------------------------------------------
// LcOaClipPlaneSet
// ---------------------------------------------------------------------------

int LcOaClipPlaneSet::Initialise()
{
    // The error library is started only when the component's own call answers true. Terminate
    // applies the same test, so the two must change together.
    if (s_component.Initialise("LcOaClipPlaneSet", "zunav clip/LcOaClipPlaneSet.cpp"))
        LcUError::Initialise();
    return 1;
}

int LcOaClipPlaneSet::Terminate()
{
    if (s_component.Terminate())
        LcUError::Terminate();
    return 1;
}

LcUComponent *LcOaClipPlaneSet::GetComponent()
{
    return &s_component;
}

void LcOaClipPlaneSet::SetReportComponent(const LcUComponent *component)
{
    // Only the pointer is kept, so the component must outlive its use here or be replaced by null
    // first.
    s_report_component = component;
}

const LcUComponent *LcOaClipPlaneSet::GetReportComponent()
{
    return s_report_component ? s_report_component : &s_component;
}

LcOaClipPlaneSet::LcOaClipPlaneSet() : m_linked(0), m_current(0), m_range(EmptyBox()), m_xml_first_read(0) {}

// Copies the planes and settings, but m_xml_first_read starts at 0 because it is the progress of
// an XML read, not part of the value.
LcOaClipPlaneSet::LcOaClipPlaneSet(const LcOaClipPlaneSet &other)
    : m_first(other.m_first), m_planes(other.m_planes), m_linked(other.m_linked), m_current(other.m_current),
      m_range(other.m_range), m_xml_first_read(0)
{}

LcOaClipPlaneSet &LcOaClipPlaneSet::operator=(const LcOaClipPlaneSet &other)
{
    if (this != &other) {
        m_first = other.m_first;
        m_planes = other.m_planes;
        m_linked = other.m_linked;
        m_current = other.m_current;
        m_range = other.m_range;
    }
    return *this;
}

LcOaClipPlaneSet::~LcOaClipPlaneSet() = default;

bool LcOaClipPlaneSet::operator==(const LcOaClipPlaneSet &o) const
{
    // The sizes are compared before the loop, which can then use one index for both lists. The
    // list holds pointers, so the loop dereferences them to compare planes by value.
    if (m_first != o.m_first || m_linked != o.m_linked || m_current != o.m_current ||
        m_planes.Size() != o.m_planes.Size())
        return false;
    for (int i = 0; i < m_planes.Size(); ++i)
        if (*m_planes[i] != *o.m_planes[i])
            return false;
    const LcLPos3f &a0 = m_range.GetMin(), &a1 = m_range.GetMax();
    const LcLPos3f &b0 = o.m_range.GetMin(), &b1 = o.m_range.GetMax();
    for (int i = 0; i < 3; ++i)
        if (a0[i] != b0[i] || a1[i] != b1[i])
            return false;
    return true;
}

const LcOaClipPlane *LcOaClipPlaneSet::Get(int i) const
{
    if (i < 0 || i >= kMaxPlanes || i >= Size())
        return nullptr;
    // Index 0 is the embedded plane and index i is list entry i - 1, so Get(2) answers
    // m_planes[1].
    return i == 0 ? &m_first : m_planes[i - 1];
}

LcOaClipPlane *LcOaClipPlaneSet::Edit(int i)
{
    if (i < 0 || i >= kMaxPlanes)
        return nullptr;
    if (i == 0)
        return &m_first;
    // Fills the gap as well as the place asked for: Edit(3) on a set of size 1 appends three
    // default planes, reaching size 4, and answers m_planes[2]. If an append fails, the answer is
    // null and the planes already added stay.
    while (Size() <= i)
        if (!m_planes.PushBackCopy(LcOaClipPlane()))
            return nullptr;
    return m_planes[i - 1];
}

void LcOaClipPlaneSet::SetCurrentPlanePos(int p)
{
    m_current = p;
    // Called for its side effect: a position from 1 to 5 gets its plane now, so that Get can find
    // it later.
    Edit(p);
}

void LcOaClipPlaneSet::Transform(const LcLTransform3f &transform)
{
    m_first.Transform(transform);
    for (int i = 0; i < m_planes.Size(); ++i)
        m_planes[i]->Transform(transform);
}

void LcOaClipPlaneSet::Clear()
{
    m_first.m_enabled = 0;
    m_first.m_alignment = LcOaClipPlane::eNONE;
    m_planes.Clear();
    m_linked = 0;
    m_current = 0;
    m_range.MakeEmpty();
}

int LcOaClipPlaneSet::Erase(int i)
{
    int result = 0;
    if (i == 0) {
        if (m_planes.Size() == 0) {
            Clear();
        } else {
            // The copy must come before the erase, which removes the plane being copied.
            m_first = *m_planes[0];
            m_planes.Erase(m_planes.Begin());
        }
        result = 1;
    } else if (i >= 1 && i < Size()) {
        m_planes.Erase(m_planes.Begin() + (i - 1));
        result = 1;
    }
    // Keeps the position within the shorter set: with three planes and position 2, erasing one
    // leaves size 2 and moves the position to 1.
    if (m_current >= Size())
        m_current = Size() - 1;
    return result;
}

void LcOaClipPlaneSet::WriteContents(LcUWriteStream *stream) const
{
    int version = stream->GetFormatVersion();
    *stream << m_first;
    if (version >= kPlaneListVersion) {
        // The count includes plane 0, which is already written, so Size() - 1 planes follow it.
        stream->WriteInt32(Size());
        for (int i = 0; i < m_planes.Size(); ++i)
            *stream << *m_planes[i];
        stream->WriteBoolean(m_linked);
        stream->WriteInt32(m_current);
    }
    if (version >= kRangeVersion) {
        stream->WriteFloatArray(m_range.GetMin().GetValue(), 3);
        stream->WriteFloatArray(m_range.GetMax().GetValue(), 3);
    }
}

void LcOaClipPlaneSet::ReadContents(LcUReadStream *stream)
{
    int version = stream->GetCurrentReadVersion();
    // Read before the version test because every version starts with this plane.
    ReadPlane(*stream, &m_first);
    // Older streams end here, so the remaining members get the values of a new set instead of
    // keeping what the object held before.
    if (version < kPlaneListVersion) {
        m_planes.Clear();
        m_linked = 0;
        m_current = 0;
        m_range.MakeEmpty();
        return;
    }
    int n = stream->ReadInt32();
    if (n < 0 || n > kMaxPlanes) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // Starts at 1 because plane 0 has been read: a count of 3 reads planes 1 and 2, and a count of
    // 0 or 1 reads none. Edit creates those that do not exist yet.
    for (int i = 1; i < n; ++i) {
        LcOaClipPlane *plane = Edit(i);
        if (plane == nullptr)
            return;
        ReadPlane(*stream, plane);
    }
    m_linked = stream->ReadBoolean();
    m_current = stream->ReadInt32();
    Edit(m_current);
    if (version < kRangeVersion) {
        m_range.MakeEmpty();
        return;
    }
    // The low corner starts above the high one, so the box stays inverted if the reads leave the
    // arrays untouched.
    double lo[3] = {1.0, 1.0, 1.0}, hi[3] = {0.0, 0.0, 0.0};
    stream->ReadFloatArray(lo, 3);
    stream->ReadFloatArray(hi, 3);
    m_range.SetValue(LcLPos3f(lo), LcLPos3f(hi));
}

void LcOaClipPlaneSet::SerialiseXML(LcUXMLStream *stream)
{
    // Must be reset before the children are read, or a second read into the same set would append
    // its first plane instead of storing it in plane 0.
    m_xml_first_read = 0;
    stream->BeginElement(kClipPlaneSet);
    SerialiseAttributesXML(stream);
    SerialiseContentsXML(stream);
    stream->EndElement();
}

void LcOaClipPlaneSet::SerialiseAttributesXML(LcUXMLStream *stream)
{
    stream->ValueInt32(kLinked, &m_linked);
    stream->ValueInt32(kCurrent, &m_current);
}

void LcOaClipPlaneSet::SerialiseContentsXML(LcUXMLStream *stream)
{
    stream->ChildElement(kRange, rangeCallback, this);
    stream->ChildElement(kClipPlanes, setCallback, this);
}

void LcOaClipPlaneSet::elementCallback(LcUXMLStream *stream, const unsigned short *, void *set)
{
    static_cast<LcOaClipPlaneSet *>(set)->SerialiseXML(stream);
}

void LcOaClipPlaneSet::rangeCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    LcOaClipPlaneSet *set = static_cast<LcOaClipPlaneSet *>(data);
    stream->BeginElement(kRange);
    set->m_range.SerialiseXML(stream);
    stream->EndElement();
}

void LcOaClipPlaneSet::setCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    LcOaClipPlaneSet *set = static_cast<LcOaClipPlaneSet *>(data);
    stream->BeginElement(kClipPlanes);
    if (stream->IsWriting()) {
        for (int i = 0; i < set->Size(); ++i) {
            // Edit gives the non-const plane that SerialiseXML needs. As i is below Size(), it
            // creates nothing here.
            LcOaClipPlane *plane = set->Edit(i);
            if (plane != nullptr)
                plane->SerialiseXML(stream);
        }
    } else {
        stream->ChildElements(newplaneCallback, set);
    }
    stream->EndElement();
}

void LcOaClipPlaneSet::newplaneCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcOaClipPlaneSet *set = static_cast<LcOaClipPlaneSet *>(data);
    if (!LcUWideString::Equal(name, kClipPlane)) {
        LcUError::Post(LcUError::eWARNING, GetReportComponent(), "Invalid clip plane type");
        return;
    }
    // Size() is 1 even before a plane has been read, so it cannot tell whether plane 0 is still to
    // be filled. The flag does: the first element goes into m_first and later ones are appended.
    if (!set->m_xml_first_read) {
        set->m_xml_first_read = 1;
        set->m_first.SerialiseXML(stream);
        return;
    }
    // Planes beyond the sixth are read into a scratch plane and dropped.
    LcOaClipPlane plane;
    plane.SerialiseXML(stream);
    // At size 5 the plane is appended and becomes the sixth; at size 6 it is dropped.
    if (set->Size() < kMaxPlanes)
        set->m_planes.PushBackCopy(plane);
}
