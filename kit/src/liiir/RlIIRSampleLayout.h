// Where a node keeps its light samples: each reflectance class the node
// meets gets the next position (1 to 13) in order of first appearance, and
// a pixel's sample for one light-group slot is one colour (three doubles)
// per position. Sample runs move whole pixels of one row in 2800-byte
// blocks, so the layout also says how many pixels a run holds. Once the
// layout is fixed (a sample moved on to a second pixel) positions no longer
// change: a class met after that goes to the node's replacement.
#pragma once

#include "lisystem.h"

#include <array>

class RlIIRSampleLayout
{
public:
    static constexpr LtNat32 kClasses = 13;
    static constexpr LtNat32 kColourBytes = 24;
    static constexpr LtNat32 kRunBytes = 2800;
    static constexpr LtNat32 kShadingRecordBytes = 280;

    // The position of `reflectanceClass`, 0 when it has none.
    LtNat32 Position(LtNat32 reflectanceClass) const
    {
        return reflectanceClass < kClasses ? m_positions[reflectanceClass] : 0;
    }
    // Gives the class the next position when it has none and the layout is
    // not fixed. Answers its position, or 0 when it must go to the
    // replacement (layout fixed) or the class id is out of range.
    LtNat32 Place(LtNat32 reflectanceClass)
    {
        if (reflectanceClass >= kClasses)
            return 0;
        if (m_positions[reflectanceClass] == 0 && !m_fixed)
            m_positions[reflectanceClass] = ++m_count;
        return m_positions[reflectanceClass];
    }
    // Gives the class the next position even when the layout is fixed (the
    // caller then widens what was stored under the old layout).
    LtNat32 Extend(LtNat32 reflectanceClass)
    {
        if (reflectanceClass >= kClasses)
            return 0;
        if (m_positions[reflectanceClass] == 0)
            m_positions[reflectanceClass] = ++m_count;
        return m_positions[reflectanceClass];
    }
    void Fix() { m_fixed = true; }
    bool Fixed() const { return m_fixed; }
    LtNat32 Count() const { return m_count; }
    // Bytes of one pixel's sample for one slot.
    LtNat32 Stride() const { return m_count * kColourBytes; }
    // Pixels one run holds: whole samples that fit in the run.
    LtNat32 PixelsPerRun() const { return m_count ? kRunBytes / Stride() : 0; }
    // Shading records one run holds.
    static constexpr LtNat32 RecordsPerRun() { return kRunBytes / kShadingRecordBytes; }

private:
    std::array<LtNat32, kClasses> m_positions{};
    LtNat32 m_count = 0;
    bool m_fixed = false;
};
