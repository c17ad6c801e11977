// LcOpRedlineTwoPoint: a redline drawn between two points of the view's
// camera space: the ends of a line, or the opposite corners of the box an
// ellipse fills. The kinds differ only in their type.
#pragma once

#include "redline/LcOpRedline.h"
#include "vector/LcLPos2f.h"

class LcOpRedlineTwoPoint : public LcOpRedline
{
public:
    // FloatArray 2 the first point, FloatArray 2 the second, then the line
    // thickness and colour.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // Thickness, colour and both points exactly equal.
    int Equals(const LcOpRedline *other) const override;
    // The children "start" and "end" after the colour.
    void SerialiseContentsXML(LcUXMLStream *stream) override;

    const LcLPos2f &GetStart() const { return m_a; }
    const LcLPos2f &GetEnd() const { return m_b; }
    void SetStart(const LcLPos2f &a) { m_a = a; }
    void SetEnd(const LcLPos2f &b) { m_b = b; }

protected:
    LcOpRedlineTwoPoint() = default;
    LcOpRedlineTwoPoint(const LcLPos2f &a, const LcLPos2f &b) : m_a(a), m_b(b) {}

private:
    LcLPos2f m_a = LcLPos2f(0.0, 0.0);
    LcLPos2f m_b = LcLPos2f(0.0, 0.0);
};
