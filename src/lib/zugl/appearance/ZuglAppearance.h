// ZuglAppearance: a sparse set of drawing settings, each present or absent:
// a material, lighting on or off, a shade model, a polygon mode, and whether
// vertex colours are ignored. The context's appearance layering sends only
// the parts an appearance has. A counted, stored drawing-layer node.
#pragma once

#include "node/ZuglNode.h"

class ZuglMaterial;

class ZuglAppearance : public ZuglNode
{
public:
    enum Part : unsigned
    {
        eMATERIAL = 1,
        eLIGHTING = 2,
        eSHADE_MODEL = 4,
        ePOLYGON_MODE = 8,
        eNO_VERTEX_COLOR = 16,
        eALL_PARTS = 0x1F
    };

    // No parts; values 0.
    ZuglAppearance();

    // Component "ZuglAppearance": starts the node base and the material and
    // registers the class.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

    int GetType() const override;

    unsigned GetParts() const { return m_parts; }
    void SetParts(unsigned parts) { m_parts = parts; }
    unsigned HasPart(unsigned part) const { return m_parts & part; }
    void AddPart(unsigned part) { m_parts |= part; }
    void RemovePart(unsigned part) { m_parts &= ~part; }

    // Takes a reference to the new material and releases the old one; null
    // removes the material part.
    void SetMaterial(ZuglMaterial *material);
    ZuglMaterial *GetMaterial() { return m_material; }
    const ZuglMaterial *GetMaterial() const { return m_material; }
    void SetEnableLighting(int on)
    {
        m_lighting = on;
        AddPart(eLIGHTING);
    }
    int GetEnableLighting() const { return m_lighting; }
    // GL_FLAT or GL_SMOOTH.
    void SetShadeModel(unsigned mode)
    {
        m_shade_model = mode;
        AddPart(eSHADE_MODEL);
    }
    unsigned GetShadeModel() const { return m_shade_model; }
    // GL_POINT, GL_LINE or GL_FILL.
    void SetPolygonMode(unsigned mode)
    {
        m_polygon_mode = mode;
        AddPart(ePOLYGON_MODE);
    }
    unsigned GetPolygonMode() const { return m_polygon_mode; }
    void SetNoVertexColor(int on) { on ? AddPart(eNO_VERTEX_COLOR) : RemovePart(eNO_VERTEX_COLOR); }
    unsigned IsNoVertexColor() const { return HasPart(eNO_VERTEX_COLOR); }

    // Has a material whose transparency is above 0.
    int IsTransparent() const;
    // Same parts and the same values for the parts present; materials equal
    // when the same object or equal by value.
    int Equals(const ZuglAppearance *other) const;
    using ZuglNode::Equals;
    // A new appearance with the same parts and a copy of the material.
    virtual ZuglAppearance *Copy() const;
    // Sends the present parts to OpenGL, outside any caching.
    void SendGL() const;

    unsigned InternalSizeOf() const override;
    std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    void WriteContentsTK3(LcUWriteStream *stream) const override;
    void ReadContentsTK3(LcUReadStream *stream) override;

    static void *ZuglCreateStub(LcUReadStream *stream, int entry);

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *p, std::size_t size);

protected:
    ~ZuglAppearance() override;
    // Node-level equality: appearances always differ (use Equals(appearance)).
    int EqualsImpl(const ZuglNode *other) const override;

private:
    unsigned m_parts = 0;
    ZuglMaterial *m_material = nullptr;
    int m_lighting = 0;
    unsigned m_shade_model = 0;
    unsigned m_polygon_mode = 0;
};
