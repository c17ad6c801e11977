// LcOpRedlineTag: a numbered tag: the point it marks, where its number is
// written, and the point and box in model space it stands for.
#pragma once

#include <cstdint>

#include "box/LcLBox3f.h"
#include "redline/LcOpRedline.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLPos3f.h"

class LcOpRedlineTag : public LcOpRedline
{
public:
    LcOpRedlineTag() = default;
    LcOpRedlineTag(std::uint64_t id, const LcLPos2f &a, const LcLPos2f &b, int pos3dValid,
                   const LcLPos3f &pos3d, int boxValid, const LcLBox3f &box);

    Type GetType() const override { return eRL_TAG; }
    // Nat64 id, Nat32 0, FloatArray 2 anchor, FloatArray 2 label position,
    // Boolean and FloatArray 3 the model point, the line thickness and
    // colour; above format version 50 Boolean and two FloatArray 3 the box.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // Thickness, colour, id and both 2D points exactly equal; the model
    // points only when set (both unset or both set and equal); the box-valid
    // flags alike, the boxes themselves are not compared.
    int Equals(const LcOpRedline *other) const override;
    // The element "rltag": attributes "thickness", "id" and, for exchange
    // versions below 52, "status" (always "new", never read); children
    // "colour", "pos1", "pos2", and "pos3d" and "bounds" when set.
    void SerialiseXML(LcUXMLStream *stream) override;
    void SerialiseAttributesXML(LcUXMLStream *stream) override;
    void SerialiseContentsXML(LcUXMLStream *stream) override;
    static void pos3dCallback(LcUXMLStream *stream, const unsigned short *name, void *tag);
    static void boundsCallback(LcUXMLStream *stream, const unsigned short *name, void *tag);

    // An ellipse around the label and a leader to the anchor; the label is
    // the tag's number, drawn first by OnOpenGLDrawText.
    void OnOpenGLDraw(LcOpRedlineTool *tool) const override;
    void OnOpenGLDrawText(LcOpRedlineTool *tool) const override;
    int HitTest(double tolerance, const LcLPos2f *a, const LcLPos2f *b) const override;
    // The box the last drawing of the number covered, and that box widened
    // by 0.7 of its width on each side and 0.45 of its height above and
    // below (the outline).
    const LcLBox2f &GetLabelBox() const { return m_label_box; }
    void SetLabelBox(const LcLBox2f &box) const { m_label_box = box; }
    LcLBox2f GetOutlineBox() const;

    std::uint64_t GetId() const { return m_id; }
    void SetId(std::uint64_t id) { m_id = id; }
    const LcLPos2f &GetPos2dA() const { return m_a; }
    const LcLPos2f &GetPos2dB() const { return m_b; }
    int GetPos3dValid() const { return m_pos3d_valid; }
    const LcLPos3f &GetPos3d() const { return m_pos3d; }
    int GetBox3dValid() const { return m_box_valid; }
    const LcLBox3f &GetBox() const { return m_box; }

private:
    std::uint64_t m_id = 0;
    LcLPos2f m_a = LcLPos2f(0.0, 0.0);
    LcLPos2f m_b = LcLPos2f(0.0, 0.0);
    int m_pos3d_valid = 0;
    LcLPos3f m_pos3d = LcLPos3f(0.0, 0.0, 0.0);
    int m_box_valid = 0;
    mutable LcLBox2f m_label_box = LcLBox2f(LcLPos2f(0.0, 0.0), LcLPos2f(0.0, 0.0));
    LcLBox3f m_box;
};
