#include "Api/LcRender.h"

#include "Api/LcFwTypes.h"

unsigned LcRender::RenderExecute(unsigned flags)
{
    (void)flags;
    return LcFw::kFailed;
}

unsigned LcRender::RenderCancel()
{
    return LcFw::kOk;
}

unsigned LcRender::SetRenderSessionView(_LtEntity *view)
{
    m_sessionView = view;
    return LcFw::kOk;
}

unsigned LcRender::SetRenderProgressStyle(LtProgressStyle style)
{
    m_progressStyle = style;
    return LcFw::kOk;
}

unsigned LcRender::SetRenderProgressWindow(void *window)
{
    m_progressWindow = window;
    return LcFw::kOk;
}

unsigned LcRender::ProgressBarStart(const char *text)
{
    (void)text;
    return LcFw::kFailed;
}

unsigned LcRender::ProgressBarSet(double percent)
{
    (void)percent;
    return LcFw::kFailed;
}

unsigned LcRender::ProgressBarEnd()
{
    return LcFw::kFailed;
}

unsigned LcRender::ProgressBarSetText(const char *text, int title)
{
    (void)text, (void)title;
    return LcFw::kFailed;
}
