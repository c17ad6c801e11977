#pragma once
// LcOLEDT: the mixin that makes a framework window a drop target for kit
// entities. It owns one LcOleDropTarget, which watches the window's drag
// events, reads the dragged data, chooses the effect and performs the
// drop; the control answers through the operations below which entity is
// under a point and how an entity is added.
#include <QPoint>

class LcOleDropTarget;
class QWidget;
struct _LtEntity;

class LcOLEDT
{
public:
    // Drop effects a control may accept.
    static constexpr unsigned kCopy = 1, kMove = 2, kLink = 4;

    LcOLEDT();
    virtual ~LcOLEDT();
    LcOLEDT(const LcOLEDT &) = delete;
    LcOLEDT &operator=(const LcOLEDT &) = delete;

    // The entity a drop at the point (window coordinates) would go to.
    virtual _LtEntity *ODTDragEnter(const QPoint &point) = 0;
    virtual unsigned ODTDragLeave() = 0;
    virtual unsigned ODTDragDrop() = 0;
    virtual _LtEntity *ODTInDragDrop(const QPoint &point) = 0;
    // Adds the entity to the target; flags are the drop flags.
    virtual unsigned ODTAddLcObjects(_LtEntity *target, _LtEntity *entity, unsigned flags) = 0;
    // 0 when the control chose the effect (written to effect), 2 if not.
    virtual unsigned ODTDragEnterOverride(const QPoint &point, unsigned *effect, int sameProcess);
    virtual unsigned ODTInDragDropOverride(const QPoint &point, unsigned *effect, int sameProcess);
    // 0 when the control dropped this entity itself, 2 if not.
    virtual unsigned ODTOverrideStandardDrop(_LtEntity *target, _LtEntity *source, _LtEntity *dropped,
                                             unsigned flags, int sameProcess);

    void RegisterDropTarget(QWidget *window);
    void RevokeDropTarget();
    void SetSourceDrag(int on);
    int IsSourceDrag() const;
    void SetExtraDropFlags(unsigned flags);
    unsigned GetExtraDropFlags() const;
    // Sets or clears one bit of the extra drop flags.
    void SetExtraDropFlag(unsigned bit, bool on);

    LcOleDropTarget *GetDropTarget() const { return m_dropTarget; }

    int m_acceptDrops = 1;
    unsigned m_acceptedEffects = kCopy | kMove | kLink;
    int m_draggedType = 0;

private:
    LcOleDropTarget *m_dropTarget = nullptr;
};
