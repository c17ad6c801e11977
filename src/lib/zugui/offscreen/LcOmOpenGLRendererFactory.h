#pragma once
// LcOmOpenGLRendererFactory: offers the off-screen viewer to the plug-in
// database as the "OpenGL" view renderer, through which the image and
// animation exports draw the review's views.
//
// LcOmOpenGLViewRenderer, the renderer it makes, owns one LcOmDIBViewer
// of the size it is set up for and hands out the bitmap's rows (blue, green,
// red, bottom first, padded to 4 bytes) of every view it draws. Pictures are
// at most kMaxImageSize pixels a side, as GetRendererMaxSize says.

#include <memory>

#include "plugin/LcOpViewRendererFactoryPlugin.h"
#include "views/LcOpViewRenderer.h"

class LcOmDIBViewer;

class LcOmOpenGLViewRenderer : public LcOpViewRenderer
{
public:
    LcOmOpenGLViewRenderer();
    ~LcOmOpenGLViewRenderer() override;

    // Replaces any viewer: 0 without a kernel, else 1 when a viewer of that
    // size on the kernel (with the navigator of the kernel's viewer) exists.
    int Init(int width, int height, LcOpKernelEx *kernel) override;
    void Term() override;
    int BeginImage() override;
    int EndImage() override;
    // The bitmap's rows of the view seen as the state's viewer sees it; null
    // without a viewer or a begun image, or when the view could not be drawn.
    void *Render(LcOpState *state, const LcOpAnonView *view, LcOpProgress *progress) override;
    void SetNumAAPasses(int passes) override;

    LcOmDIBViewer *GetViewer() const { return m_viewer.get(); }

private:
    std::unique_ptr<LcOmDIBViewer> m_viewer;
};

class LcOmOpenGLRendererFactory : public LcOpViewRendererFactoryPlugin
{
public:
    // Its name in the plug-in database; users see "OpenGL".
    static constexpr const char *kName = "zupopengl";

    LcOmOpenGLRendererFactory();

    LcOpViewRenderer *Create(LcOpState *state) override;
    void Destroy(LcOpViewRenderer *renderer) override;
    int RendererSupportsAntiAliasing() override { return 1; }
    // kMaxImageSize × kMaxImageSize; answers 1.
    int GetRendererMaxSize(int *width, int *height) override;

protected:
    void IGetDisplayName(LcUWideStringBuffer *out) override;
};
