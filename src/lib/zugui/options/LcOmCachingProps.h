#pragma once
// LcOmCachingProps: the kernel's model-cache switches (read, write and
// compress cache files, options section "Caching") with the cache files'
// compression settings. A new record starts its switches from the kernel's
// automatic-cache switches as they are now; RestoreValues keeps the current
// switches for values the store lacks.

#include "options/LcOmFileFormatCachingProps.h"

class LcOmCachingProps
{
public:
    static constexpr const char *kGroup = "Caching";
    // Reads also take values kept by older versions.
    static constexpr int kReadMode = 11;

    LcOmCachingProps();
    LcOmCachingProps(const LcOmCachingProps &) = default;
    LcOmCachingProps &operator=(const LcOmCachingProps &) = default;

    bool operator==(const LcOmCachingProps &other) const;
    bool operator!=(const LcOmCachingProps &other) const { return !(*this == other); }

    void RegisterValues() const;
    void RestoreValues();

    int m_read_enable;
    int m_write_enable;
    int m_compress_enable;
    LcOmFileFormatCachingProps m_file_format;
};
