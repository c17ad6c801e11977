// LcOaCustomRender: lets a module take over the drawing of a viewer's frame.
//
// The viewer asks it before each frame (PreRender) whether it abandons the
// frame, draws it, or stays out of it. While it draws, the viewer's frame
// runs as usual but every fragment is handed to RenderFragment instead of
// the drawing layer, and the frame's start and end, clearing and showing go
// through the operations below. The viewer it works for is set for the
// length of one frame only.
#pragma once

class LcLBox3f;
class LcOaFragment;
class LcOaViewer;
class ZuglAppearance;
class ZuglGeomRef;

class LcOaCustomRender
{
public:
    enum Status
    {
        eNOT_USED = 0, // not used this frame
        eABANDON = 1,  // abandon this frame
        eRENDER = 2,   // the custom render draws this frame
        eSUPPLIED = 3  // the window already shows the frame's picture: nothing is drawn
    };

    LcOaCustomRender() = default;
    virtual ~LcOaCustomRender();
    LcOaCustomRender(const LcOaCustomRender &) = delete;
    LcOaCustomRender &operator=(const LcOaCustomRender &) = delete;

    // Null outside a frame.
    LcOaViewer *GetViewer() const { return m_viewer; }
    // For the viewer: set before PreRender, cleared after PostRender.
    void SetViewer(LcOaViewer *viewer) { m_viewer = viewer; }

    virtual Status PreRender();
    // The window was covered and is shown again while no frame is due: 1
    // when the window shows a picture of the custom render's own in place
    // of the viewer's frames (one PreRender answered eSUPPLIED for) and it
    // has put that picture back, 0 when the viewer repairs the window from
    // its own buffers, which hold only the frames it drew.
    virtual int RepairPicture();
    // Makes the box empty.
    virtual void MakeRenderBoundingBox(LcLBox3f *box);
    // Begins the viewer's drawing layer context with its context id.
    virtual void BeginRender();
    // The viewer's own clearing with the same colour.
    virtual void SetupFrameBuffer(double r, double g, double b);
    // After the view is set up, before the fragments.
    virtual void BeginFragments();
    // The fragment's custom-transparent flag.
    virtual int IsTransparent(const LcOaFragment *fragment, const ZuglAppearance *appearance,
                              const ZuglGeomRef *geometry);
    // Draws one fragment instead of the drawing layer.
    virtual void RenderFragment(const LcOaFragment *fragment, const ZuglAppearance *appearance,
                                const ZuglGeomRef *geometry) = 0;
    // After the fragments.
    virtual void EndFragments();
    // A developing frame is shown.
    virtual void OnShowRender();
    // Ends the viewer's drawing layer context.
    virtual void EndRender();
    // used is 1 when the custom render drew the frame.
    virtual void PostRender(int used);

private:
    LcOaViewer *m_viewer = nullptr;
};
