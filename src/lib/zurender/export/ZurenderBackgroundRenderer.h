// ZurenderBackgroundRenderer: the host's background renderer as the rendered
// image export sees it. Both render the same kit session, so the export asks
// a busy one to stop first and renders nothing while it keeps running.
#pragma once

class ZurenderBackgroundRenderer
{
public:
    virtual ~ZurenderBackgroundRenderer() = default;
    virtual bool IsRendererBusy() = 0;
    virtual void RenderCancel() = 0;
};
