// LcOpRedlineEllipse: an ellipse drawn between two points of the view's
// camera space, the opposite corners of the box it fills.
#pragma once

#include "redline/LcOpRedlineTwoPoint.h"

class LcOpRedlineEllipse : public LcOpRedlineTwoPoint
{
public:
    LcOpRedlineEllipse() = default;
    LcOpRedlineEllipse(const LcLPos2f &a, const LcLPos2f &b) : LcOpRedlineTwoPoint(a, b) {}

    Type GetType() const override { return eRL_ELLIPSE; }
    void OnOpenGLDraw(LcOpRedlineTool *tool) const override;
    int HitTest(double tolerance, const LcLPos2f *a, const LcLPos2f *b) const override;
    // The element "rlellipse".
    void SerialiseXML(LcUXMLStream *stream) override;
};
