#pragma once
// LcInterPlacePlan: the plan view of light placement (widget type 59). Seen
// from above, the marker shows the light's direction from its target; a
// drag inside the disc turns the light about its target, keeping it on the
// same side (above or below) of the target. A drag that leaves the disc
// leaves the light at the last point reached inside it.
#include "Widgets/LcInterPlaceView.h"

class LcWidget;

class LcInterPlacePlan : public LcInterPlaceView
{
public:
    explicit LcInterPlacePlan(QWidget *parent = nullptr) : LcInterPlaceView(false, parent) {}

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    bool BuildFrame(const double *up, const double *direction, int dragging) override;
    void DrawLight(QPainter &painter, int dragging) override;
    void PlaceLight(QPointF point, int final) override;
    void OnPress(QPointF point) override;
    void OnMove(QPointF point) override;
    void OnRelease(QPointF point) override;

private:
    bool Inside(QPointF point) const;
};
