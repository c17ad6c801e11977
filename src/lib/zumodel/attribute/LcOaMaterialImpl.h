// LcOaMaterialImpl: the drawing-layer material that a material attribute's
// description builds. Copies share the material pointer; none holds a
// reference.
#pragma once

class ZuglMaterial;

class LcOaMaterialImpl
{
public:
    LcOaMaterialImpl() = default;
    // A new material (count 0) with black ambient and diffuse colours and
    // the smallest shininess; the rest keep the drawing layer's defaults.
    void Begin();
    void End() {}
    ZuglMaterial *GetMaterial() const { return m_material; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    ZuglMaterial *m_material = nullptr;
};
