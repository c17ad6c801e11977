#pragma once
// ZurenderMfcDropZone: the framework's drop zone as the module's model
// drop zones use it (widget type 1003). The zone is switched on only while
// a drag from a module panel runs: the mouse passing over it (no drag is
// running then, or the drag loop would have the mouse) switches it off,
// and the release that ends a drag onto it clears the module's drag state
// and switches it off.
#include "CWidgets/LcDropZone.h"

class ZurenderMfcDropZone : public LcDropZone
{
public:
    // The zone follows the mouse without a button held, so that it sees
    // the mouse pass over it.
    explicit ZurenderMfcDropZone(QWidget *parent = nullptr) : LcDropZone(parent) { setMouseTracking(true); }
    ~ZurenderMfcDropZone() override = default;

protected:
    bool event(QEvent *event) override;
};
