// The kernel's model-cache switches and the cache files' format.

#include "options/LcOmCachingProps.h"

#include "cache/LcOpAutoCache.h"
#include "options/LcOpOptionsSection.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

// Holds the cache switches as 0 or 1, taken from the kernel on construction, and moves them to and
// from one options section. RegisterValues and RestoreValues build the same section name and use
// the same value names, which must stay alike for a stored switch to be found again. The format
// record stores and restores itself.
LcOmCachingProps::LcOmCachingProps()
    : m_read_enable(LcOpAutoCache::IsReadAutoCache() ? 1 : 0),
      m_write_enable(LcOpAutoCache::IsWriteAutoCache() ? 1 : 0),
      m_compress_enable(LcOpAutoCache::IsCompressAutoCache() ? 1 : 0),
      m_file_format(LcOmFileFormatCachingProps::eCACHE)
{}

bool LcOmCachingProps::operator==(const LcOmCachingProps &other) const
{
    // The switches compare as plain numbers, so 1 and 2 would differ though both count as on.
    return m_read_enable == other.m_read_enable && m_write_enable == other.m_write_enable &&
           m_compress_enable == other.m_compress_enable && m_file_format == other.m_file_format;
}

void LcOmCachingProps::RegisterValues() const
{
    LcUStringBuffer section;
    LcOpOptionsSection::Make(&section, kGroup);
    const int mode = LcOmFileFormatCachingProps::kMode;
    LcUSysRegistry::SetBoolean(section.GetString(), "Read Enable", m_read_enable, mode);
    LcUSysRegistry::SetBoolean(section.GetString(), "Write Enable", m_write_enable, mode);
    LcUSysRegistry::SetBoolean(section.GetString(), "Compress Enable", m_compress_enable, mode);
    m_file_format.RegisterValues();
}

void LcOmCachingProps::RestoreValues()
{
    LcUStringBuffer section;
    LcOpOptionsSection::Make(&section, kGroup);
    // The member's present value goes in as the fallback and is then overwritten with the answer.
    m_read_enable = LcUSysRegistry::GetBoolean(section.GetString(), "Read Enable", m_read_enable, kReadMode);
    m_write_enable =
        LcUSysRegistry::GetBoolean(section.GetString(), "Write Enable", m_write_enable, kReadMode);
    m_compress_enable =
        LcUSysRegistry::GetBoolean(section.GetString(), "Compress Enable", m_compress_enable, kReadMode);
    m_file_format.RestoreValues();
}
