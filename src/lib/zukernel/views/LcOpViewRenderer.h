// LcOpViewRenderer: an off-screen renderer of the review's views, which the
// view-renderer factory plug-ins make for the image and animation exports.
// A renderer is set up for one picture size, then draws any number of
// views, each between BeginImage and EndImage.
#pragma once

class LcOpAnonView;
class LcOpKernelEx;
class LcOpProgress;
class LcOpState;

class LcOpViewRenderer
{
public:
    virtual ~LcOpViewRenderer() = default;

    // Prepares pictures of width × height pixels of the kernel's review;
    // nonzero on success.
    virtual int Init(int width, int height, LcOpKernelEx *kernel) = 0;
    // Releases what Init made.
    virtual void Term() = 0;
    // Nonzero when a picture can be drawn now.
    virtual int BeginImage() = 0;
    virtual int EndImage() = 0;
    // Draws the view of the state; the picture's rows of 24-bit pixels,
    // owned by the renderer and valid until the next call, or none.
    virtual void *Render(LcOpState *state, const LcOpAnonView *view, LcOpProgress *progress) = 0;
    // How many anti-aliasing passes each picture takes.
    virtual void SetNumAAPasses(int passes) = 0;
};
