// ZuglDriverThread: asks a Mesa OpenGL driver to do its own work on a thread
// of its own (the driver's threaded dispatch), so that the drawing thread
// only hands its calls over.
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
// The choice is made once per process, before the first display is opened:
// Mesa reads it when it makes the display. A user's own setting of Mesa's
// mesa_glthread variable, true or false, is kept.
#pragma once

class ZuglDriverThread
{
public:
    // Asks for the driver's thread when the process will draw on a software
    // rasteriser: LIBGL_ALWAYS_SOFTWARE is set true, or there is no render
    // node for a hardware driver to open. Call before the first EGL display
    // is initialised; later calls answer as the first did. Returns 1 when
    // the thread was asked for.
    static int Request();
    // Whether Request asked for the driver's thread.
    static int IsRequested();
    // The test Request makes: whether drawing will be on a software
    // rasteriser, from the environment and the render nodes in dri_folder.
    static int IsSoftwareOnly(const char *dri_folder);
};
