// ZuglColorSet: the abstract base of the per-vertex colour sets of a vertex
// array. Besides the colours (held by the concrete classes) it says which
// material components the colours drive when the geometry is drawn, and
// whether any colour lets what is behind show through.
//
// Component "ZuglColorSet": its first start starts the node base and registers the
// abstract class and then its concrete classes; its last stop unregisters
// them in reverse.
#pragma once

#include "node/ZuglNode.h"
#include "state/ZuglContext.h"

class ZuglColorSet : public ZuglNode
{
public:
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

    int GetType() const override;

    // The material components the colours drive (GL_AMBIENT_AND_DIFFUSE
    // unless set otherwise); not part of equality.
    ZuglContext::ColorMaterial GetColorMaterial() const { return m_color_material; }
    void SetColorMaterial(ZuglContext::ColorMaterial component) { m_color_material = component; }

    // Whether any colour has alpha below 1, so that drawing it lets what is
    // behind show through (never for RGB colours). Worked out from the
    // colours on the first ask after they may have changed (a read, or the
    // concrete class's non-const colour accessor) and kept until then: the
    // viewer asks for every item of every frame.
    int HasTranslucentColors() const;

    unsigned InternalSizeOf() const override;
    // The colour material as an enumeration; the concrete classes add the colours.
    void WriteContents(LcUWriteStream *stream) const override;
    // Reads the colour material; a value that is no colour material sets the
    // stream's error to 16 and keeps the old one.
    void ReadContents(LcUReadStream *stream) override;

protected:
    ZuglColorSet();
    ~ZuglColorSet() override;

    // The concrete class's answer from its colours; 0 here.
    virtual int CalcTranslucentColors() const;
    // The kept answer of HasTranslucentColors is out of date.
    void ColorsChanged() { m_translucent = -1; }

private:
    ZuglContext::ColorMaterial m_color_material;
    mutable int m_translucent = -1; // -1 not worked out yet
};
