// LcOpRedline: the base of the markup a reviewer draws over a view (lines,
// ellipses, clouds, tags, texts), in the camera space of the view it was
// drawn in. Redlines are copied only through Copy, so a list of them can be
// duplicated whatever their kinds.
//
// The XML form of a redline is one element per kind ("rlline", "rlellipse",
// "rlcloud", "rltag", "rltext") with the attribute "thickness" and the child
// "colour" (elements "red", "green", "blue") before the kind's own.
//
// Drawing: redline points lie on the near plane of a frustum made from the
// view's camera with near 1 and far 2 ("camera space"); the host's redline
// tool draws every text first (OnOpenGLDrawText, which also sizes the label
// boxes of tags and texts), then BeginGL, each OnOpenGLDraw, and EndGL.
#pragma once

#include "box/LcLBox2f.h"
#include "frustum/LcLFrustum3f.h"
#include "vector/LcLPos2f.h"

class LcNvCamera;
class LcOaViewer;
class LcOpRedlineTool;
class LcUComponent;
class LcUReadStream;
class LcUWriteStream;
class LcUXMLStream;

class LcOpRedline
{
public:
    enum Type
    {
        eRL_LINE = 0,
        eRL_ELLIPSE = 1,
        eRL_CLOUD = 2,
        eRL_TAG = 3,
        eRL_TEXT = 4
    };

    virtual ~LcOpRedline() = default;
    virtual Type GetType() const = 0;
    // Same kind, thickness and colour, and the same binary form; the kinds
    // compare their own fields instead.
    virtual int Equals(const LcOpRedline *other) const;
    virtual void WriteContents(LcUWriteStream *stream) const = 0;
    virtual void ReadContents(LcUReadStream *stream) = 0;
    // A new redline of the same kind through the binary form at the
    // archive's current version; none when that fails.
    virtual LcOpRedline *Copy() const;
    // The owning vectors' name for Copy.
    LcOpRedline *Clone() const { return Copy(); }

    // The kind's element: its attributes, then its contents.
    virtual void SerialiseXML(LcUXMLStream *stream) = 0;
    // "thickness".
    virtual void SerialiseAttributesXML(LcUXMLStream *stream);
    // "colour".
    virtual void SerialiseContentsXML(LcUXMLStream *stream);
    static void colourCallback(LcUXMLStream *stream, const unsigned short *name, void *redline);
    // A child element of the given name holding one "pos2f" (data is the
    // LcLPos2f).
    static void pointCallback(LcUXMLStream *stream, const unsigned short *name, void *point);

    // Counted component "LcOpRedline", under which the warnings of the XML
    // forms are posted.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static const LcUComponent *GetComponent();

    // A new, default redline of a kind, ready to be read; none for a kind
    // this build does not draw.
    static LcOpRedline *CreateFromType(int type);
    // Whether a document of the format version can hold the redline: tags
    // from version 47, texts from 48, the others always.
    static int IsSupported(const LcOpRedline *redline, int version);

    // Drawing and hit testing. OnOpenGLDraw draws the outline between
    // BeginGL and EndGL; OnOpenGLDrawText draws the kind's text through the
    // tool and keeps the box it covers. HitTest with b: whether the
    // redline lies inside the rectangle from a to b (edges included); without
    // b: whether a hits a tag's or text's label (never a line, ellipse or
    // cloud). The tolerance is not used.
    virtual void OnOpenGLDraw(LcOpRedlineTool *tool) const;
    virtual void OnOpenGLDrawText(LcOpRedlineTool *tool) const;
    virtual int HitTest(double tolerance, const LcLPos2f *a, const LcLPos2f *b) const;

    // The frustum of the camera with near 1 and far 2, whose near plane
    // holds the redline points.
    static LcLFrustum3f MakeCameraSpaceFrustum(const LcNvCamera &camera);
    // Window coordinates (0 to 1 across the window) to camera space, and
    // back.
    static LcLPos2f WindowToCameraSpace(const LcLFrustum3f &frustum, const LcLPos2f &window);
    static LcLPos2f CameraToWindowSpace(const LcLFrustum3f &frustum, const LcLPos2f &point);
    static LcLPos2f WindowToCameraSpace(const LcNvCamera &camera, const LcLPos2f &window);
    static LcLPos2f CameraToWindowSpace(const LcNvCamera &camera, const LcLPos2f &point);
    // The OpenGL state around redline drawing: the viewer's camera with
    // near 1 and far 2, lighting, stipple, texturing and clip planes off.
    static void BeginGL(const LcOaViewer *viewer);
    static void EndGL();
    // A vertex of point at the redline depth, just beyond the near plane.
    static void GLVertex(const LcLPos2f &point);
    static constexpr float kRedlineDepth = -1.0000100135803223f;

    int GetLineThickness() const { return m_line_thickness; }
    void SetLineThickness(int thickness) { m_line_thickness = thickness; }
    void GetLineColor(double *r, double *g, double *b) const;
    void SetLineColor(double r, double g, double b);

protected:
    LcOpRedline() = default;
    LcOpRedline(const LcOpRedline &other) = default;
    LcOpRedline &operator=(const LcOpRedline &other) = default;

    // The fields every kind writes after its own: Int32 thickness, then
    // Float red, green and blue.
    void WriteBase(LcUWriteStream *stream) const;
    void ReadBase(LcUReadStream *stream);
    // Same kind, thickness, and red, green and blue exactly.
    int EqualsBase(const LcOpRedline *other) const;
    // Opens the kind's element and describes the attributes and contents.
    void SerialiseElementXML(LcUXMLStream *stream, const unsigned short *element);
    // glLineWidth and glColor3d of this redline.
    void SetLineGL() const;
    // An ellipse filling the box of corners a and b, as two cubic curves.
    static void DrawEllipseGL(const LcLPos2f &a, const LcLPos2f &b);

private:
    int m_line_thickness = 1;
    double m_color[3] = {1.0, 1.0, 1.0};
};
