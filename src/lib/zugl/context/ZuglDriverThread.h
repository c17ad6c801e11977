// ZuglDriverThread: asks a Mesa OpenGL driver to do its own work on a thread
// of its own (the driver's threaded dispatch) for the displays opened while
// an object of this class lives, so that the drawing thread only hands its
// calls over.
//
// On a software rasteriser the driver's front end (vertex processing,
// primitive setup, binning) runs inside each draw call on the calling
// thread, and for a large model it takes more of a frame than the walk and
// the drawing layer together. With the driver's thread the two run side by
// side; the calls, their order and so the pictures are the same. A call
// that returns an answer (a query result, a fence, a read-back) waits for
// the driver's thread to catch up, which costs more the more often it is
// made: hardware renderers, on which the viewer polls occlusion queries
// throughout a frame, are left as they are.
//
// Mesa reads the choice from its mesa_glthread variable when it makes a
// display: the object sets the variable, when it asks, and takes it away
// again when it goes, so that displays opened elsewhere (Qt's windows, other
// programs started later) choose for themselves. A user's own setting of the
// variable, true or false, is kept.
#pragma once

class ZuglDriverThread
{
public:
    // Asks for the driver's thread when drawing will be on a software
    // rasteriser: LIBGL_ALWAYS_SOFTWARE is set true, or there is no render
    // node for a hardware driver to open.
    ZuglDriverThread();
    ~ZuglDriverThread();
    ZuglDriverThread(const ZuglDriverThread &) = delete;
    ZuglDriverThread &operator=(const ZuglDriverThread &) = delete;

    // Whether this object asked for the driver's thread.
    int IsAsked() const { return m_asked; }
    // The test the constructor makes: whether drawing will be on a software
    // rasteriser, from the environment and the render nodes in dri_folder.
    static int IsSoftwareOnly(const char *dri_folder);

private:
    int m_asked = 0;
    int m_set_debug = 0;
};
