#pragma once
// LcOaClipPlaneSet: up to six clip planes (the six OpenGL clip planes), the
// index of the plane being edited, a linked flag and a range box.
//
// Plane 0 is embedded and always exists; planes 1 to 5 are created on demand
// by Edit. Get and Edit answer null for an index outside the planes they can
// give, and every caller tests for it.

#include "box/LcLBox3f.h"
#include "clip/LcOaClipPlane.h"
#include "container/LcUOwnPtrVector.h"

class LcUComponent;
class LcUReadStream;
class LcUWriteStream;
class LcUXMLStream;

class LcOaClipPlaneSet
{
public:
    static constexpr int kMaxPlanes = 6;

    // Component "LcOaClipPlaneSet".
    static int Initialise();
    static int Terminate();
    static LcUComponent *GetComponent();
    // The component that warnings about sets and planes in XML are posted
    // under: the viewer's, which the viewer library names here while it is
    // started (it lies above this library), else the set's own. Null puts
    // the set's own back.
    static void SetReportComponent(const LcUComponent *component);
    static const LcUComponent *GetReportComponent();

    LcOaClipPlaneSet();
    LcOaClipPlaneSet(const LcOaClipPlaneSet &other);
    LcOaClipPlaneSet &operator=(const LcOaClipPlaneSet &other);
    ~LcOaClipPlaneSet();

    bool operator==(const LcOaClipPlaneSet &other) const;
    bool operator!=(const LcOaClipPlaneSet &other) const { return !(*this == other); }

    int Size() const { return m_planes.Size() + 1; }
    // Null for i < 0, i > 5 or i >= Size().
    const LcOaClipPlane *Get(int i) const;
    // The plane, creating default planes up to i for 1 <= i <= 5; null outside 0..5.
    LcOaClipPlane *Edit(int i);
    const LcOaClipPlane *GetCurrentPlane() const { return Get(m_current); }
    LcOaClipPlane *EditCurrentPlane() { return Edit(m_current); }
    int GetCurrentPlanePos() const { return m_current; }
    void SetCurrentPlanePos(int p);

    int IsLinked() const { return m_linked; }
    void SetLinked(int linked) { m_linked = linked; }
    const LcLBox3f &GetRange() const { return m_range; }
    void SetRange(const LcLBox3f &range) { m_range = range; }

    void Transform(const LcLTransform3f &transform);
    // Plane 0 is disabled (its geometry stays); the others go; linked,
    // current position and range are reset.
    void Clear();
    // Removes plane i (plane 0 takes plane 1's place); 0 for an index outside the set.
    int Erase(int i);

    // Stream form by format version: the first plane; from 5 the count, the
    // further planes, linked and current position; from 18 the range. A count
    // outside 0..6 sets stream error 16 and stops reading.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    // The element "clipplaneset": linked, current, the children "range" and "clipplanes".
    void SerialiseXML(LcUXMLStream *stream);
    void SerialiseAttributesXML(LcUXMLStream *stream);
    void SerialiseContentsXML(LcUXMLStream *stream);
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *set);
    static void rangeCallback(LcUXMLStream *stream, const unsigned short *name, void *set);
    static void setCallback(LcUXMLStream *stream, const unsigned short *name, void *set);
    static void newplaneCallback(LcUXMLStream *stream, const unsigned short *name, void *set);

private:
    LcOaClipPlane m_first;
    LcUOwnPtrVector<LcOaClipPlane> m_planes;
    int m_linked;
    int m_current;
    LcLBox3f m_range;
    int m_xml_first_read;
};
