// LcOgPatchVertex: a corner of a triangle of a patch: its parameters and the
// number of its model-space point in the faceting point dictionary.
#pragma once

class LcOgPatchVertex
{
public:
    LcOgPatchVertex() = default;
    LcOgPatchVertex(double u, double v, int index) : m_u(u), m_v(v), m_index(index) {}

    double U() const { return m_u; }
    double V() const { return m_v; }
    int Index() const { return m_index; }
    void SetValue(double u, double v, int index)
    {
        m_u = u;
        m_v = v;
        m_index = index;
    }

private:
    double m_u = 0.0;
    double m_v = 0.0;
    int m_index = -1;
};
