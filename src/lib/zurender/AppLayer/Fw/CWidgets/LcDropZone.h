#pragma once
// LcDropZone: a transparent framework window laid over another window (the
// drop window) that makes the area a target for dragged kit entities
// without taking its input: every mouse, wheel and key event the zone gets
// goes on to the drop window, at the same place, as if the zone were not
// there. What a drop means is its widget's (an LcWidgetDropZone's)
// decision; without one the zone takes drags onto its drag-drop parent and
// does nothing with the drop.
#include "CWidgets/LcCWnd.h"

#include <QPointer>

class LcWidgetDropZone;
struct _LtEntityMask;

class LcDropZone : public LcCWnd
{
public:
    // Control codes: the entity filter, the accepted drop effects, the
    // drop window.
    static constexpr unsigned kFilterControl = 0x10002, kEffectsControl = 0x10009,
                              kDropWindowControl = 0x100000;
    // The extra drop flag every zone's drops carry.
    static constexpr unsigned kZoneDropFlag = 0x10;

    explicit LcDropZone(QWidget *parent = nullptr);
    ~LcDropZone() override = default;

    void SetDropWindow(void *window);
    QWidget *GetDropWindow() const { return m_dropWindow.data(); }
    // 0 when the mask is the current one; otherwise the rebuild's answer.
    unsigned SetEntityFilter(_LtEntityMask *mask);
    // How many times the drag-drop parent was rebuilt for a filter.
    int FilterRebuilds() const { return m_rebuilds; }

    void InitialiseToolTipText(const char *text);
    void UpdateToolTipText(const char *text);

    LcWidgetDropZone *DZHandler();

    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;

    _LtEntity *ODTDragEnter(const QPoint &point) override;
    unsigned ODTDragLeave() override;
    unsigned ODTDragDrop() override;
    _LtEntity *ODTInDragDrop(const QPoint &point) override;
    unsigned ODTAddLcObjects(_LtEntity *target, _LtEntity *entity, unsigned flags) override;
    unsigned ODTDragEnterOverride(const QPoint &point, unsigned *effect, int sameProcess) override;
    unsigned ODTInDragDropOverride(const QPoint &point, unsigned *effect, int sameProcess) override;
    unsigned ODTOverrideStandardDrop(_LtEntity *target, _LtEntity *source, _LtEntity *dropped, unsigned flags,
                                     int sameProcess) override;

    // The creator of widget type 16.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool Forward(QEvent *event);

    LcWidgetDropZone *m_handler = nullptr;
    _LtEntityMask *m_filter;
    QPointer<QWidget> m_dropWindow;
    int m_rebuilds = 0;
};
