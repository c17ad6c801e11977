/*
 * Loads the document settings from the settings store and supplies the fallbacks for values that
 * are missing or out of range. Read assigns every setting, so calling it again with another
 * section does not mix the two. GetSaveWorkers leaves the stored thread setting as it is and works
 * out a usable count when asked.
 */
#include "document/LcOpTkdFormatSettings.h"

#include <thread>

#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

namespace
{

// Longest key the chunk cipher takes.
constexpr std::size_t kMaxKeyBytes = 56;

int ClampBits(int bits)
{
    // Callers cast the result to unsigned char, where 256 would wrap to 0; clamped first, 300
    // becomes 255 and -5 becomes 0.
    return bits < 0 ? 0 : bits > 255 ? 255 : bits;
}

} // namespace

const char *LcOpTkdFormatSettings::GetDefaultKey()
{
    // Any fixed value shared by writer and reader; not a secret.
    return "Tarnwick.tkd/geometry-compress!!";
}

ZuglCompress LcOpTkdFormatSettings::DefaultCompress()
{
    ZuglCompress compress;
    compress.SetFlags(ZuglCompress::eALL);
    return compress;
}

int LcOpTkdFormatSettings::GetSaveWorkers() const
{
    // More threads than segments in flight gain nothing; the cap keeps a
    // mistyped value from starting thousands.
    constexpr int kMaxWorkers = 256;
    int workers = m_save_workers;
    // hardware_concurrency may return 0 when the count is unknown; the lower bound below turns
    // that into one thread.
    if (workers <= 0)
        workers = (int)std::thread::hardware_concurrency();
    return workers < 1 ? 1 : workers > kMaxWorkers ? kMaxWorkers : workers;
}

void LcOpTkdFormatSettings::Read(const char *section)
{
    const char *s = section ? section : kSection;
    m_compress.SetFlags(
        (unsigned)LcUSysRegistry::GetInt32(s, "compress_flags", ZuglCompress::eALL, kReadMode));
    m_compress.SetNormalPrecision(
        (unsigned char)ClampBits(LcUSysRegistry::GetInt32(s, "normal_bits", 0, kReadMode)));
    m_compress.SetTextureCoordinatePrecision(
        (unsigned char)ClampBits(LcUSysRegistry::GetInt32(s, "tex_coord_bits", 0, kReadMode)));
    m_compress.SetColourPrecision(
        (unsigned char)ClampBits(LcUSysRegistry::GetInt32(s, "colour_bits", 0, kReadMode)));
    m_compress.SetCoordinatePrecision((float)LcUSysRegistry::GetFloat(s, "precision", 0.0, kReadMode));
    m_zlib_compression = LcUSysRegistry::GetBoolean(s, "ZLib Compression", 1, kReadMode);
    m_pageable = LcUSysRegistry::GetBoolean(s, "Pageable", 1, kReadMode);
    m_single_geom_stream = LcUSysRegistry::GetBoolean(s, "Single Geom Stream", 0, kReadMode);
    m_huffman_only = LcUSysRegistry::GetBoolean(s, "Huffman Only", 0, kReadMode);
    m_geom_dict = LcUSysRegistry::GetBoolean(s, "Geom Dict", 0, kReadMode);
    m_disable_paged_read = LcUSysRegistry::GetBoolean(s, "Disable Paged read", 0, kReadMode);
    m_close_file_asap = LcUSysRegistry::GetBoolean(s, "Close File ASAP", 0, kReadMode);
    // This value comes from a section of its own, so the section passed in does not affect it.
    m_merge_on_save = LcUSysRegistry::GetBoolean(kMergeSection, kMergeOnSave, 1, kReadMode);
    m_save_workers = LcUSysRegistry::GetInt32(s, "Save Workers", 0, kReadMode);

    LcUStringBuffer key;
    LcUSysRegistry::GetString(s, kKeyName, GetDefaultKey(), &key, kKeyReadMode);
    const char *text = key.GetString();
    std::string value = text ? text : "";
    // An empty key or one over 56 bytes is replaced whole, not cut: a 57-byte key gives the
    // built-in one.
    m_key = value.empty() || value.size() > kMaxKeyBytes ? GetDefaultKey() : value;
}
