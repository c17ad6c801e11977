// LcOgPEdgeVertex: one end of a patch edge: the parameter on the edge's curve
// and the number of its model-space point in the faceting point dictionary
// (-1 while no point has been assigned).
#pragma once

class LcOgPEdgeVertex
{
public:
    LcOgPEdgeVertex() = default;
    LcOgPEdgeVertex(double parameter, int index) : m_parameter(parameter), m_index(index) {}
    LcOgPEdgeVertex(const LcOgPEdgeVertex &other) = default;
    LcOgPEdgeVertex &operator=(const LcOgPEdgeVertex &other) = default;

    double Parameter() const { return m_parameter; }
    int Index() const { return m_index; }
    void SetParameter(double parameter) { m_parameter = parameter; }
    void SetIndex(int index) { m_index = index; }
    void SetValue(double parameter, int index)
    {
        m_parameter = parameter;
        m_index = index;
    }
    int IsValid() const { return m_index >= 0; }

private:
    double m_parameter = 0.0;
    int m_index = -1;
};
