// LcOpRedlineLine: a line drawn between two points of the view's camera
// space.
#pragma once

#include "redline/LcOpRedlineTwoPoint.h"

class LcOpRedlineLine : public LcOpRedlineTwoPoint
{
public:
    LcOpRedlineLine() = default;
    LcOpRedlineLine(const LcLPos2f &a, const LcLPos2f &b) : LcOpRedlineTwoPoint(a, b) {}

    Type GetType() const override { return eRL_LINE; }
    void OnOpenGLDraw(LcOpRedlineTool *tool) const override;
    int HitTest(double tolerance, const LcLPos2f *a, const LcLPos2f *b) const override;
    // The element "rlline".
    void SerialiseXML(LcUXMLStream *stream) override;
};
