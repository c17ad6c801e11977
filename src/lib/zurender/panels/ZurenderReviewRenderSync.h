#pragma once
// Renders the widget layer's panels start of the dock bar's view (the
// render options' Render), or of a copy of it, which keeps its name (a
// render to a file or a printer), draw the review: the review's geometry
// lives in the kit session only while the bar renders. Installed as the
// widget layer's rendering-information handler, this asks the bar to bring
// the kit session up to date when such a render reports its view, and to
// take the geometry away again when it reports its duration. Only renders
// on the GUI thread, which waits inside them, are brought up to date; the
// bar's own renders and those that did it themselves are left alone.
#include "Api/LcRenderInfoHandler.h"

class ZurenderDialog;
struct _LtEntity;

class ZurenderReviewRenderSync : public LcRenderInfoHandler
{
public:
    explicit ZurenderReviewRenderSync(ZurenderDialog *bar) : m_bar(bar) {}
    ~ZurenderReviewRenderSync() override;
    ZurenderReviewRenderSync(const ZurenderReviewRenderSync &) = delete;
    ZurenderReviewRenderSync &operator=(const ZurenderReviewRenderSync &) = delete;

    void OnRenderView(_view_config *config) override;
    unsigned SetRenderingInfo(unsigned type, double value) override;
    // How many renders were brought up to date.
    int GetSyncCount() const { return m_syncs; }

private:
    bool IsReviewView(_LtEntity *view) const;
    void Release();

    ZurenderDialog *m_bar;
    bool m_synced = false;
    int m_syncs = 0;
};
