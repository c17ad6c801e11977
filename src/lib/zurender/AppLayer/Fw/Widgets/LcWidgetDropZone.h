#pragma once
// LcWidgetDropZone: the handle of a drop zone, a window that takes
// entities dragged onto it. The drop zone asks these handler steps in
// place of its own; a class derived from this one overrides them to decide
// what a drop means. The defaults accept a drag over the zone's drag-drop
// parent and do nothing with the drop; on a handle whose type was changed
// they answer that they do not apply.
#include "Widgets/LcWidgetCWnd.h"
#include "Widgets/LfWidgetChannels.h"

#include <QPoint>

class LcWidgetDropZone : public LcWidgetCWnd
{
public:
    static constexpr unsigned short kDropZoneType = 16;
    static constexpr unsigned kNotOverridden = 2;

    LcWidgetDropZone() { SetType(kDropZoneType); }
    ~LcWidgetDropZone() override = default;

    unsigned SetDZWindow(void *window) { return LfWidgetCode(*this, 0x100000, window); }
    unsigned SetDZEntityFilter(_LtEntityMask *mask) { return LfWidgetCode(*this, 0x10002, mask); }
    unsigned SetEntityDragAcceptType(unsigned type) { return LfWidgetCodeWord(*this, 0x10009, type); }
    LcWidgetDropZone *GetWidget() { return this; }
    // The kind of the first entity of the drag that entered the zone last;
    // 0 without a window.
    unsigned GetDropEntityType() const;
    // Keeps the tip and shows it on the zone at once.
    unsigned SetToolTipText(const char *text) override;
    // Whether a framework drag over the zone's window shows the framework's
    // own drag cursors (the mark framework drop targets carry) or the
    // platform's. 0, also without a window.
    unsigned AllowCursorModification(int allow);

    virtual _LtEntity *DZHDragEnter(QPoint point);
    virtual unsigned DZHDragLeave();
    virtual unsigned DZHDragDrop();
    virtual _LtEntity *DZHInDragDrop(QPoint point);
    virtual unsigned DZHDropEntity(_LtEntity *parent, _LtEntity *entity, unsigned effect);
    virtual unsigned DZHInDragDropOverride(QPoint point, unsigned *effect, int keys);
    virtual unsigned DZHDragEnterOverride(QPoint point, unsigned *effect, int keys);
    virtual unsigned DZHOverrideStandardDrop(_LtEntity *parent, _LtEntity *entity, _LtEntity *target,
                                             unsigned effect, int keys);

private:
    unsigned Default() const;
};
