// LcOmGlobalProps: the global properties of a desktop kernel: the kernel's
// own (units, selection, measuring, links, smart tags, default viewer) and
// the speed and drawing options that its window viewers apply. The desktop
// kernel's global properties object is one of these; its viewers read the
// speed part from it.
#pragma once

#include "kernel/LcOmSpeedProps.h"
#include "options/LcOpGlobalProps.h"

class LcOmGlobalProps : public LcOpGlobalProps
{
public:
    // Every part at its defaults.
    LcOmGlobalProps() = default;
    LcOmGlobalProps(const LcOmGlobalProps &other) = default;
    LcOmGlobalProps &operator=(const LcOmGlobalProps &other) = default;

    // The kernel's part first, then the speed part.
    void RegisterValues() const;
    void RestoreValues();

    LcOmSpeedProps m_speed;
};
