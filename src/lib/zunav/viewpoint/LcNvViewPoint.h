#pragma once
// LcNvViewPoint: everything that describes one view of the model (camera,
// viewer record, world up, focal distance, speeds, navigation paradigm, tilt
// limits, lighting, render style, preferred field of view and primitives).
//
// Every part is optional: a mask says which parts the viewpoint carries, so
// one class serves as a navigator's live view, as a stored view that carries
// some settings only, and as the value the upper layers pass around. Copy,
// compare, read and write all take a mask of parts. A field whose part bit is
// clear has no meaning.
//
// Enumerations read from documents are kept even when out of range (the
// stream reports error 16); the class never indexes a table with them, and
// the paradigm tests answer "no" for unknown values.

#include "box/LcLBox3f.h"
#include "camera/LcNvCamera.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLUnitVec3f.h"
#include "viewpoint/LcNvViewer.h"

class LcUComponent;
class LcUReadStream;
class LcUWriteStream;
class LcUXMLStream;

class LcNvViewPoint
{
public:
    enum Parts : unsigned
    {
        eCAMERA = 0x001,
        eVIEWER = 0x002,
        eWORLD_UP_VECTOR = 0x004,
        eFOCAL_DISTANCE = 0x008,
        eLINEAR_SPEED = 0x010,
        eANGULAR_SPEED = 0x020,
        ePARADIGM = 0x040,
        eTILT_LIMITS = 0x080,
        eLIGHTING = 0x100,
        eRENDER_STYLE = 0x200,
        ePREFERRED_FOV = 0x400,
        ePRIMITIVES = 0x800,
        eALL = 0xFFF
    };

    enum Paradigm : int
    {
        eFIXED = 0,
        eSWIVEL = 1,
        eEXAMINE = 2,
        eWALK = 3,
        eFLY = 4,
        eTURNTABLE = 5,
        eAPP = 6,
        eZOOM = 7,
        ePAN = 8,
        ePAN_WORLD = 9,
        eSWIVEL_WORLD = 10,
        eORBIT_WORLD = 11,
        eZOOMBOX = 12,
        eNUM_PARADIGMS = 13
    };

    enum Lighting : int
    {
        eLIGHTING_NONE = 0,
        eLIGHTING_USER = 1,
        eLIGHTING_HEADLIGHT = 2,
        eLIGHTING_FULL = 3
    };

    enum RenderStyle : int
    {
        eTEXTURED = 0,
        ePREVIEW = 1,
        eSHADED = 2,
        eWIREFRAME = 3,
        eHIDDENLINE = 4
    };

    enum Primitives : unsigned
    {
        ePOLYGONS = 1,
        eLINES = 2,
        ePOINTS = 4,
        eSNAP_POINTS = 8
    };

    // Component "LcNvViewPoint": starts LcNvCamera and LcUString.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Paradigm properties; every value outside 0..12 has none of them.
    static int IsParadigmFixedFocalPoint(Paradigm p);
    static int IsParadigmWorldUpBased(Paradigm p);
    static int IsParadigmModelCentered(Paradigm p);
    static int IsParadigmPerspectiveOnly(Paradigm p);
    static int IsParadigmGravityAllowed(Paradigm p);
    static int IsParadigmCollisionDetectionAllowed(Paradigm p) { return IsParadigmPerspectiveOnly(p); }
    int IsParadigmFixedFocalPoint() const { return IsParadigmFixedFocalPoint(m_paradigm); }
    int IsParadigmWorldUpBased() const { return IsParadigmWorldUpBased(m_paradigm); }
    int IsParadigmModelCentered() const { return IsParadigmModelCentered(m_paradigm); }
    int IsParadigmPerspectiveOnly() const { return IsParadigmPerspectiveOnly(m_paradigm); }
    int IsParadigmGravityAllowed() const { return IsParadigmGravityAllowed(m_paradigm); }
    int IsParadigmCollisionDetectionAllowed() const
    {
        return IsParadigmCollisionDetectionAllowed(m_paradigm);
    }

    LcNvViewPoint();
    LcNvViewPoint(const LcNvViewPoint &other);
    LcNvViewPoint &operator=(const LcNvViewPoint &other);
    bool operator==(const LcNvViewPoint &other) const { return Equals(other, eALL) != 0; }
    bool operator!=(const LcNvViewPoint &other) const { return !(*this == other); }

    unsigned GetParts() const { return m_parts; }
    void SetParts(unsigned parts) { m_parts = parts; }
    int HasPart(unsigned parts) const { return (m_parts & parts) != 0; }
    void RemovePart(unsigned parts) { m_parts &= ~parts; }

    const LcNvCamera &GetCamera() const { return m_camera; }
    LcNvCamera *EditCamera() { return &m_camera; }
    const LcLPos3f &GetPosition() const { return m_camera.GetPosition(); }
    const LcLRotation3f &GetRotation() const { return m_camera.GetRotation(); }
    const LcNvViewer &GetViewer() const { return m_viewer; }
    LcNvViewer *EditViewer() { return &m_viewer; }
    const LcLUnitVec3f &GetWorldUpVector() const { return m_world_up; }
    double GetFocalDistance() const { return m_focal_distance; }
    double GetLinearSpeed() const { return m_linear_speed; }
    double GetAngularSpeed() const { return m_angular_speed; }
    Paradigm GetParadigm() const { return m_paradigm; }
    void GetTiltLimits(double *min, double *max) const
    {
        *min = m_tilt_min;
        *max = m_tilt_max;
    }
    Lighting GetLighting() const { return m_lighting; }
    RenderStyle GetRenderStyle() const { return m_render_style; }
    double GetPreferredFov() const { return m_preferred_fov; }
    unsigned GetPrimitives() const { return m_primitives; }

    void SetCamera(const LcNvCamera &camera)
    {
        m_camera = camera;
        m_parts |= eCAMERA;
    }
    void SetViewer(const LcNvViewer &viewer)
    {
        m_viewer = viewer;
        m_parts |= eVIEWER;
    }
    void SetWorldUpVector(const LcLUnitVec3f &up)
    {
        m_world_up = up;
        m_parts |= eWORLD_UP_VECTOR;
    }
    void SetFocalDistance(double d)
    {
        m_focal_distance = d;
        m_parts |= eFOCAL_DISTANCE;
    }
    void SetLinearSpeed(double s)
    {
        m_linear_speed = s;
        m_parts |= eLINEAR_SPEED;
    }
    void SetAngularSpeed(double s)
    {
        m_angular_speed = s;
        m_parts |= eANGULAR_SPEED;
    }
    void SetParadigm(Paradigm p)
    {
        m_paradigm = p;
        m_parts |= ePARADIGM;
    }
    void SetTiltLimits(double min, double max)
    {
        m_tilt_min = min;
        m_tilt_max = max;
        m_parts |= eTILT_LIMITS;
    }
    void SetLighting(Lighting l)
    {
        m_lighting = l;
        m_parts |= eLIGHTING;
    }
    void SetRenderStyle(RenderStyle r)
    {
        m_render_style = r;
        m_parts |= eRENDER_STYLE;
    }
    void SetPreferredFov(double fov)
    {
        m_preferred_fov = fov;
        m_parts |= ePREFERRED_FOV;
    }
    void SetPrimitives(unsigned primitives)
    {
        m_primitives = primitives;
        m_parts |= ePRIMITIVES;
    }

    // Parts in mask come from other (removed when other lacks them); parts
    // outside mask stay.
    void CopyFrom(const LcNvViewPoint &other, unsigned mask);
    // 1 when both carry the same parts of mask and those parts are equal.
    int Equals(const LcNvViewPoint &other, unsigned mask) const;

    // The viewer part is present, it collides, and the paradigm allows it.
    int IsCollisionDetection() const;
    int IsGravity() const;

    // The camera to render with: the camera itself, or in third person a
    // camera behind and above the eye looking down at the viewer.
    LcNvCamera GetRenderCamera() const;
    // The camera's clip planes with the near and far limits adjusted for the viewer.
    void AdjustClipPlanes(const LcLBox3f &box, double maxNearDistance, double minFarDistance,
                          double minZRatio);
    void AdjustClipPlanes(double maxNearDistance, double minFarDistance, double minZRatio);
    void Transform(const LcLTransform3f &transform);
    // The viewer's body in world space; empty without the viewer part.
    LcLBox3f ViewerBoundingBox() const;

    // Stream form: the bit field of mask AND parts, then each part of it.
    // Reading replaces the parts with mask AND the bit field; paradigm,
    // lighting and render style out of range set stream error 16 and are kept.
    void Write(LcUWriteStream *stream, unsigned mask) const;
    void Read(LcUReadStream *stream, unsigned mask);

    // The element "viewpoint".
    void SerialiseXML(LcUXMLStream *stream);
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *viewpoint);
    static void paradigmCallback(LcUXMLStream *stream, const unsigned short *name, void *viewpoint);
    static void renderCallback(LcUXMLStream *stream, const unsigned short *name, void *viewpoint);
    static void lightingCallback(LcUXMLStream *stream, const unsigned short *name, void *viewpoint);
    static void floatCallback(LcUXMLStream *stream, const unsigned short *name, void *viewpoint);
    static void cameraCallback(LcUXMLStream *stream, const unsigned short *name, void *viewpoint);
    static void primitivesCallback(LcUXMLStream *stream, const unsigned short *name, void *viewpoint);
    static void upvectorCallback(LcUXMLStream *stream, const unsigned short *name, void *viewpoint);
    static void tiltCallback(LcUXMLStream *stream, const unsigned short *name, void *viewpoint);

private:
    // Adjusts the caller's limits for the viewer (collision radius, third-person
    // distance) and, in third person, the camera's near and far.
    void ViewerClipLimits(double *maxNearDistance, double *minFarDistance, int adjustCamera);

    unsigned m_parts;
    LcNvCamera m_camera;
    LcNvViewer m_viewer;
    LcLUnitVec3f m_world_up;
    double m_focal_distance;
    double m_linear_speed;
    double m_angular_speed;
    Paradigm m_paradigm;
    double m_tilt_min;
    double m_tilt_max;
    Lighting m_lighting;
    RenderStyle m_render_style;
    double m_preferred_fov;
    unsigned m_primitives;
};
