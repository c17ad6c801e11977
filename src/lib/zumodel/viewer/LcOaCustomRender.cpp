// The defaults of a custom render: stay out of the frame, and when drawing
// it, bracket and clear it as the viewer does.
#include "viewer/LcOaCustomRender.h"

#include "box/LcLBox3f.h"
#include "fragment/LcOaFragment.h"
#include "state/ZuglContext.h"
#include "viewer/LcOaViewer.h"

LcOaCustomRender::~LcOaCustomRender() = default;

LcOaCustomRender::Status LcOaCustomRender::PreRender()
{
    return eNOT_USED;
}

int LcOaCustomRender::RepairPicture()
{
    return 0;
}

void LcOaCustomRender::MakeRenderBoundingBox(LcLBox3f *box)
{
    box->MakeEmpty();
}

void LcOaCustomRender::BeginRender()
{
    if (m_viewer && m_viewer->GetGLContext())
        m_viewer->GetGLContext()->Begin(m_viewer->GetContextId());
}

void LcOaCustomRender::SetupFrameBuffer(double r, double g, double b)
{
    if (m_viewer)
        m_viewer->SetupFrameBuffer(r, g, b);
}

void LcOaCustomRender::BeginFragments() {}

int LcOaCustomRender::IsTransparent(const LcOaFragment *fragment, const ZuglAppearance *, const ZuglGeomRef *)
{
    return fragment->IsCustomTransparent();
}

void LcOaCustomRender::EndFragments() {}

void LcOaCustomRender::OnShowRender() {}

void LcOaCustomRender::EndRender()
{
    if (m_viewer && m_viewer->GetGLContext())
        m_viewer->GetGLContext()->End();
}

void LcOaCustomRender::PostRender(int) {}
