// LcOgSplitPoint: one proposed cut of a parameter rectangle, at a U value
// (action 2) or a V value (action 3).
#pragma once

#include "surface/LcOgSurface.h"

class LcOgSplitPoint
{
public:
    LcOgSplitPoint() = default;
    LcOgSplitPoint(LtOgSplitAction action, double value) : m_action(action), m_value(value) {}

    LtOgSplitAction Action() const { return m_action; }
    double Value() const { return m_value; }
    void SetAction(LtOgSplitAction action) { m_action = action; }
    void SetValue(double value) { m_value = value; }

private:
    LtOgSplitAction m_action = 0;
    double m_value = 0.0;
};
