// LcOmOpenGLRendererFactory and LcOmOpenGLViewRenderer: the off-screen
// viewer as the plug-in database's view renderer.
#include "offscreen/LcOmOpenGLRendererFactory.h"

#include "driver/LcNvNavigator.h"
#include "kernelex/LcOpKernelEx.h"
#include "offscreen/LcOmDIBViewer.h"
#include "string/LcUWideStringBuffer.h"
#include "viewer/LcOaViewer.h"

// Forwards image requests to one owned off-screen viewer, which exists from a successful Init
// until Term or the next Init. Callers run Init, BeginImage, Render for each view, then EndImage;
// without a viewer these last three answer 0 or null. The factory creates such renderers and
// deletes them again.
LcOmOpenGLViewRenderer::LcOmOpenGLViewRenderer() = default;

LcOmOpenGLViewRenderer::~LcOmOpenGLViewRenderer() = default;

int LcOmOpenGLViewRenderer::Init(int width, int height, LcOpKernelEx *kernel)
{
    // The old viewer goes first, so a null kernel leaves the renderer without one.
    m_viewer.reset();
    if (!kernel)
        return 0;
    const LcOaViewer *source = kernel->GetViewer();
    m_viewer =
        std::make_unique<LcOmDIBViewer>(width, height, kernel, source ? source->GetNavigator() : nullptr);
    return m_viewer != nullptr;
}

void LcOmOpenGLViewRenderer::Term()
{
    m_viewer.reset();
}

int LcOmOpenGLViewRenderer::BeginImage()
{
    return m_viewer ? m_viewer->BeginImage() : 0;
}

int LcOmOpenGLViewRenderer::EndImage()
{
    return m_viewer ? m_viewer->EndImage() : 0;
}

void *LcOmOpenGLViewRenderer::Render(LcOpState *state, const LcOpAnonView *view, LcOpProgress *progress)
{
    if (!m_viewer || !m_viewer->IsImageBegun())
        return nullptr;
    m_viewer->SetView(state, view);
    m_viewer->GLRender(progress);
    // With no pass drawn the bitmap holds no new picture, so null is returned instead of stale
    // rows; a render cancelled after one of four passes still returns rows.
    return m_viewer->GetPassesDrawn() > 0 ? m_viewer->GetBits() : nullptr;
}

void LcOmOpenGLViewRenderer::SetNumAAPasses(int passes)
{
    // Without a viewer the count is dropped, and a new viewer starts at one pass, so call this
    // after Init.
    if (m_viewer)
        m_viewer->SetNumAAPasses(passes);
}

LcOmOpenGLRendererFactory::LcOmOpenGLRendererFactory() : LcOpViewRendererFactoryPlugin(kName, 1) {}

LcOpViewRenderer *LcOmOpenGLRendererFactory::Create(LcOpState *)
{
    return new LcOmOpenGLViewRenderer;
}

void LcOmOpenGLRendererFactory::Destroy(LcOpViewRenderer *renderer)
{
    delete renderer;
}

int LcOmOpenGLRendererFactory::GetRendererMaxSize(int *width, int *height)
{
    *width = LcOmDIBViewer::kMaxImageSize;
    *height = LcOmDIBViewer::kMaxImageSize;
    return 1;
}

void LcOmOpenGLRendererFactory::IGetDisplayName(LcUWideStringBuffer *out)
{
    out->SetFromUTF8String("OpenGL");
}
