#include "Widgets/LcButtonConfig.h"

#include "Utils/LfStrings.h"
#include "limemman.h"

namespace
{
void Replace(char *&slot, const char *text)
{
    char *copy = LfNewString(text);
    if (slot)
        LiDeallocate(slot);
    slot = copy;
}
} // namespace

LcButtonConfig::LcButtonConfig(const LcButtonConfig &other)
    : m_bitmap(other.m_bitmap), m_label(LfNewString(other.m_label)), m_toolTip(LfNewString(other.m_toolTip)),
      m_style(other.m_style), m_id(other.m_id), m_padding(other.m_padding)
{}

LcButtonConfig &LcButtonConfig::operator=(const LcButtonConfig &other)
{
    if (this != &other) {
        Replace(m_label, other.m_label);
        Replace(m_toolTip, other.m_toolTip);
        m_bitmap = other.m_bitmap;
        m_style = other.m_style;
        m_id = other.m_id;
        m_padding = other.m_padding;
    }
    return *this;
}

LcButtonConfig::~LcButtonConfig()
{
    if (m_label)
        LiDeallocate(m_label);
    if (m_toolTip)
        LiDeallocate(m_toolTip);
}

void LcButtonConfig::SetLabel(const char *text)
{
    Replace(m_label, text);
}

void LcButtonConfig::SetToolTip(const char *text)
{
    Replace(m_toolTip, text);
}
