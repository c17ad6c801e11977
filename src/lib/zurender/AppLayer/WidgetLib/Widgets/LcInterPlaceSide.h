#pragma once
// LcInterPlaceSide: the side view of light placement (widget type 60). Seen
// from the side, across the light's horizontal direction, the marker shows
// the light's elevation; a drag sets the elevation from the angle of the
// mouse about the disc centre and keeps the horizontal direction (the
// light may go over the top to the other side). A press on the centre
// itself says no direction: the light keeps the one it has.
#include "Widgets/LcInterPlaceView.h"

class LcWidget;

class LcInterPlaceSide : public LcInterPlaceView
{
public:
    explicit LcInterPlaceSide(QWidget *parent = nullptr) : LcInterPlaceView(true, parent) {}

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    // The horizontal direction kept from outside a drag, and whether the
    // light is drawn on the left.
    const double *Horizontal() const { return m_horizontal; }
    int Flip() const { return m_flip; }

protected:
    bool BuildFrame(const double *up, const double *direction, int dragging) override;
    void DrawLight(QPainter &painter, int dragging) override;
    void PlaceLight(QPointF point, int final) override;
    void OnPress(QPointF point) override;
    void OnMove(QPointF point) override;
    void OnRelease(QPointF point) override;

private:
    double m_horizontal[2] = {1, 0};
    double m_lastAxis[3] = {0, 1, 0};
    int m_flip = 0;
};
