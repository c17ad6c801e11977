// ZuglSimpleCriteria: one 32-bit value that a caller attaches to a
// simple-primitive sink. The drawing layer only carries it; the sinks of
// other modules (extents, shadows, texture-coordinate generation) read it.
#pragma once

class ZuglSimpleCriteria
{
public:
    ZuglSimpleCriteria() = default;
    explicit ZuglSimpleCriteria(unsigned value) : m_value(value) {}

    unsigned GetValue() const { return m_value; }
    void SetValue(unsigned value) { m_value = value; }

private:
    unsigned m_value = 0;
};
