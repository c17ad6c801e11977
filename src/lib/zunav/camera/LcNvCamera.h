#pragma once
// LcNvCamera: where the eye is, which way it looks and which part of space it
// sees (projection, aspect ratio, field of view or view height, near and far
// clip distances).
//
// A plain value held inside every viewpoint and moved by the navigation
// operations. Its local frame has x to the right, y up and the view along
// local -z; the rotation maps local row vectors to world vectors through the
// rotation's 3x3 matrix. Besides its fields it builds its frustum, fits
// itself to a box, projects a box to the screen, chooses near and far
// distances that keep the depth buffer's precision, and writes and reads
// itself in the binary stream and the XML form.
//
// No setter checks its value: an invalid camera shows through
// HasValidFrustum, which every frustum and fitting operation tests first.

#include "box/LcLBox2f.h"
#include "box/LcLBox3f.h"
#include "frustum/LcLFrustum3f.h"
#include "rotation/LcLRotation3f.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"

class LcUComponent;
class LcUReadStream;
class LcUWriteStream;
class LcUXMLStream;

class LcNvCamera
{
public:
    // Stored as 32 bits; a value read from a document may lie outside the
    // enumeration and is kept as read (every test compares with eORTHOGRAPHIC,
    // so an unknown value behaves as perspective).
    enum Projection : int
    {
        ePERSPECTIVE = 0,
        eORTHOGRAPHIC = 1
    };

    // Component "LcNvCamera": starts the matrix component.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    LcNvCamera();

    bool operator==(const LcNvCamera &other) const;
    bool operator!=(const LcNvCamera &other) const { return !(*this == other); }

    Projection GetProjection() const { return m_projection; }
    void SetProjection(Projection projection) { m_projection = projection; }
    const LcLPos3f &GetPosition() const { return m_position; }
    void SetPosition(const LcLPos3f &position) { m_position = position; }
    LcLPos3f *EditPosition() { return &m_position; }
    const LcLRotation3f &GetRotation() const { return m_rotation; }
    void SetRotation(const LcLRotation3f &rotation) { m_rotation = rotation; }
    LcLRotation3f *EditRotation() { return &m_rotation; }
    double GetAspectRatio() const { return m_aspect_ratio; }
    void SetAspectRatio(double aspect) { m_aspect_ratio = aspect; }
    double GetHeightField() const { return m_height_field; }
    void SetHeightField(double height) { m_height_field = height; }
    double GetNear() const { return m_near; }
    void SetNear(double near) { m_near = near; }
    double GetFar() const { return m_far; }
    void SetFar(double far) { m_far = far; }

    // The camera's axes in world space (not normalised beyond what the
    // rotation gives).
    LcLVec3f ViewDir() const;
    LcLVec3f UpVector() const;
    LcLVec3f RightVector() const;

    // An aspect of 0 stands for the camera's own aspect ratio. 1 when far >
    // near, the aspect, the height field are > 0 and (orthographic or near > 0).
    int HasValidFrustum(double aspect) const;
    // The frustum in the camera's local frame; 0 and the frustum untouched
    // when the frustum is not valid.
    int BaseFrustum(LcLFrustum3f *frustum, double aspect) const;
    // The frustum in world space.
    int Frustum(LcLFrustum3f *frustum, double aspect) const;

    // Turns the view onto target along the shortest rotation.
    void PointAt(const LcLPos3f &target);
    // Rolls about the view direction so that up stands upright.
    void AlignUp(const LcLVec3f &up);
    // Places the camera, keeping its view direction, so that box fills the view.
    void ViewAll(const LcLBox3f &box, double aspect);
    // Moves the camera so that a box with the given screen extent and depth
    // range fills the view with a 1% margin, centred.
    void ViewAll(const LcLBox2f &screenBox, double near, double far, double aspect);
    // Applies transform to the camera's pose (an orthographic view height
    // follows the mean scale).
    void Transform(const LcLTransform3f &transform);
    // The box's extent on the screen in window fractions 0..1 (y up); an
    // empty box or invalid frustum gives the empty box (1, 1)..(0.5, 0.5).
    LcLBox2f ProjectToScreen(const LcLBox3f &box, double aspect) const;
    // Near and far from the box, then widened and kept within the ratio.
    void AdjustClipPlanes(const LcLBox3f &box, double maxNearDistance, double minFarDistance,
                          double minZRatio);
    void AdjustClipPlanes(double maxNearDistance, double minFarDistance, double minZRatio);

    // Stream form (no version condition of its own). Reading an unknown
    // projection keeps it and sets the stream error 16.
    void Write(LcUWriteStream *stream) const;
    void Read(LcUReadStream *stream);

    // The element "camera": attributes projection, near, far, aspect, height;
    // children "position" and "rotation".
    void SerialiseXML(LcUXMLStream *stream);
    void SerialiseAttributesXML(LcUXMLStream *stream);
    void SerialiseContentsXML(LcUXMLStream *stream);
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *camera);
    static void positionCallback(LcUXMLStream *stream, const unsigned short *name, void *camera);
    static void projectionCallback(LcUXMLStream *stream, const unsigned short *name, void *camera);

private:
    // Smallest and largest signed distance of the box's corners from the plane
    // through the position normal to the normalised view direction.
    void BoxDepthRange(const LcLBox3f &box, double *near, double *far) const;

    Projection m_projection;
    LcLPos3f m_position;
    LcLRotation3f m_rotation;
    double m_aspect_ratio;
    double m_height_field;
    double m_near;
    double m_far;
};
