#pragma once
// LcPreviewSource: what the renderer asks of a preview that waits for the
// end of a render: the session view it renders. The preview is a widget
// (the renderer holds it by a guarded pointer and skips one that has gone).
struct _LtEntity;

class LcPreviewSource
{
public:
    virtual ~LcPreviewSource() = default;
    // The preview's session view, or null when its window is not up.
    virtual _LtEntity *PreviewSessionView() = 0;
};
