#include "CWidgets/LcRenderToFileSettings.h"

namespace
{
LcRenderToFileSettings &Instance()
{
    static LcRenderToFileSettings settings;
    return settings;
}
} // namespace

LcRenderToFileSettings &LcRenderToFileSettings::Get()
{
    return Instance();
}

void LcRenderToFileSettings::Reset()
{
    Instance() = LcRenderToFileSettings();
}
