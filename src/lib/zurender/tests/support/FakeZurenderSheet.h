// FakeZurenderSheet: a stand-in for the property sheet of the module's dock
// bar in tests, until the dock bar exists: a picked material and a count of
// the render-style switches asked of it.
#pragma once

#include "panel/ZurenderSheet.h"
#include "string/LcUWideStringBuffer.h"

#include <string>

class FakeZurenderSheet : public ZurenderSheet
{
public:
    void GetSelectedMaterial(LcUWideStringBuffer *out) override
    {
        out->SetString(reinterpret_cast<const unsigned short *>(m_picked.c_str()));
    }
    void SetNavigatorRenderStyle(int style) override
    {
        ++m_switches;
        m_style = style;
    }

    std::u16string m_picked;
    int m_switches = 0;
    int m_style = -1;
};
