// LcOpRedlineText: a free text written at a point of the view.
#pragma once

#include "redline/LcOpRedline.h"
#include "string/LcUWideString.h"
#include "vector/LcLPos2f.h"

class LcOpRedlineText : public LcOpRedline
{
public:
    LcOpRedlineText() = default;
    LcOpRedlineText(const unsigned short *text, const LcLPos2f &pos) : m_text(text), m_pos(pos) {}
    LcOpRedlineText(const LcOpRedlineText &other) = default;
    LcOpRedlineText &operator=(const LcOpRedlineText &other) = default;

    Type GetType() const override { return eRL_TEXT; }
    // WideString the text, FloatArray 2 the position, then the line
    // thickness and colour.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // Thickness, colour, the texts and the positions exactly equal.
    int Equals(const LcOpRedline *other) const override;
    // The element "rltext": children "colour", "pos" and "text" (the text
    // as the element's content).
    void SerialiseXML(LcUXMLStream *stream) override;
    void SerialiseContentsXML(LcUXMLStream *stream) override;
    static void textCallback(LcUXMLStream *stream, const unsigned short *name, void *redline);

    void OnOpenGLDrawText(LcOpRedlineTool *tool) const override;
    int HitTest(double tolerance, const LcLPos2f *a, const LcLPos2f *b) const override;
    // The box the last drawing of the text covered.
    const LcLBox2f &GetLabelBox() const { return m_label_box; }
    void SetLabelBox(const LcLBox2f &box) const { m_label_box = box; }

    const unsigned short *GetText() const { return m_text.GetString(); }
    void SetText(const unsigned short *text) { m_text = text; }
    const LcLPos2f &GetPos2d() const { return m_pos; }

private:
    LcUWideString m_text;
    mutable LcLBox2f m_label_box = LcLBox2f(LcLPos2f(0.0, 0.0), LcLPos2f(0.0, 0.0));
    LcLPos2f m_pos = LcLPos2f(0.0, 0.0);
};
