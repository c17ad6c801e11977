// LcOpRenderHandler: what a tool implements to draw into every frame of
// every kernel viewer: into the 3D pass with the viewer's camera and model
// transform current, and, when it asks for one, into the overlay pass drawn
// after it. The defaults draw nothing and want no overlay.
#pragma once

class LcOpKernelViewer;
class LcUComponent;

class LcOpRenderHandler
{
public:
    virtual ~LcOpRenderHandler() = default;

    virtual void OpenGLDraw(LcOpKernelViewer *viewer);
    // Nonzero when the handler wants the overlay pass.
    virtual int HasOverlayDraw(LcOpKernelViewer *viewer);
    virtual void OpenGLOverlayDraw(LcOpKernelViewer *viewer);

    // Component "LcOpRenderHandler": the error component.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
};
