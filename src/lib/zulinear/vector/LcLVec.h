// LcLVec: the process-wide tolerances shared by every geometric test.
//
// m_resabs is the absolute resolution of lengths and positions, m_resnor the
// resolution of near-zero lengths, normals and denominators, m_resop the
// resolution of unit-vector and angle tests, degenerate triangles and cross
// products. A setter changes the value for every later computation in the
// process; nothing guards concurrent setting.
#pragma once

class LcLVec
{
public:
    static double GetResabs() { return m_resabs; }
    static void SetResabs(double v) { m_resabs = v; }
    static double GetResnor() { return m_resnor; }
    static void SetResnor(double v) { m_resnor = v; }
    static double GetResop() { return m_resop; }
    static void SetResop(double v) { m_resop = v; }

    static double m_resabs; // 1e-6
    static double m_resnor; // 1e-12
    static double m_resop;  // 1e-10

private:
    LcLVec() = delete;
};
