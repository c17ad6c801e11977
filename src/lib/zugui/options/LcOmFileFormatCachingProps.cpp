// Compression settings of published documents and cache files.

#include "options/LcOmFileFormatCachingProps.h"

#include <mutex>

#include "registry/LcUSysRegistry.h"

namespace
{

// Keeps the compression settings of one kind of model file and moves them to and from the settings
// store. A new record starts from process-wide defaults, RestoreValues replaces its values with
// those stored in its section, and RegisterValues writes them back. The defaults are shared by all
// records, guarded by this lock and read once until ForgetDefaults is called.
std::mutex g_defaultsLock;
bool g_defaultsRead = false;
LcOmFileFormatCachingProps::Defaults g_defaults;

} // namespace

LcOmFileFormatCachingProps::Defaults LcOmFileFormatCachingProps::GetDefaults()
{
    std::lock_guard<std::mutex> guard(g_defaultsLock);
    if (!g_defaultsRead) {
        // The struct's own initialisers serve as fallbacks, so a missing "Normal Compression Bits"
        // gives 8.
        const Defaults builtIn;
        const char *section = kDefaultsSection;
        g_defaults.m_geometry_compression_on = LcUSysRegistry::GetInt32(
            section, "Geometry Compression On", builtIn.m_geometry_compression_on, kMode);
        g_defaults.m_coordinate_tolerance = LcUSysRegistry::GetFloat(section, "Coordinate Tolerance (m)",
                                                                     builtIn.m_coordinate_tolerance, kMode);
        g_defaults.m_normal_bits =
            LcUSysRegistry::GetInt32(section, "Normal Compression Bits", builtIn.m_normal_bits, kMode);
        g_defaults.m_colour_bits =
            LcUSysRegistry::GetInt32(section, "Colour Compression Bits", builtIn.m_colour_bits, kMode);
        g_defaults.m_tex_coord_bits = LcUSysRegistry::GetInt32(section, "Texture Coords Compression Bits",
                                                               builtIn.m_tex_coord_bits, kMode);
        // Set last and under the lock, so no other thread sees half-read defaults. The caller gets
        // a copy and needs no lock.
        g_defaultsRead = true;
    }
    return g_defaults;
}

void LcOmFileFormatCachingProps::ForgetDefaults()
{
    std::lock_guard<std::mutex> guard(g_defaultsLock);
    // Records already made keep their values; only the next GetDefaults call reads the store
    // again.
    g_defaultsRead = false;
}

LcOmFileFormatCachingProps::LcOmFileFormatCachingProps(Mode mode) : m_mode(mode)
{
    const Defaults defaults = GetDefaults();
    m_compress_flags = defaults.m_geometry_compression_on;
    m_precision = 0.0;
    // With the built-in defaults a document record gets flags 63 and 8 bits for each kind, a cache
    // record flags 63 and 0 bits. Both start with precision 0, whatever the default tolerance is.
    const bool document = mode == eDOCUMENT;
    m_normal_bits = document ? defaults.m_normal_bits : 0;
    m_colour_bits = document ? defaults.m_colour_bits : 0;
    m_tex_coord_bits = document ? defaults.m_tex_coord_bits : 0;
}

bool LcOmFileFormatCachingProps::operator==(const LcOmFileFormatCachingProps &other) const
{
    // The mode counts too, so a document and a cache record with equal numbers differ. Precision
    // is compared exactly, without a tolerance.
    return m_precision == other.m_precision && m_compress_flags == other.m_compress_flags &&
           m_mode == other.m_mode && m_normal_bits == other.m_normal_bits &&
           m_colour_bits == other.m_colour_bits && m_tex_coord_bits == other.m_tex_coord_bits;
}

void LcOmFileFormatCachingProps::RegisterValues() const
{
    // Both modes use the same value names, and only the section keeps them apart. The names must
    // match those in RestoreValues.
    const char *section = GetSection();
    LcUSysRegistry::SetInt32(section, "compress_flags", m_compress_flags, kMode);
    LcUSysRegistry::SetInt32(section, "colour_bits", m_colour_bits, kMode);
    LcUSysRegistry::SetInt32(section, "normal_bits", m_normal_bits, kMode);
    LcUSysRegistry::SetInt32(section, "tex_coord_bits", m_tex_coord_bits, kMode);
    LcUSysRegistry::SetFloat(section, "precision", m_precision, kMode);
}

void LcOmFileFormatCachingProps::RestoreValues()
{
    // Fallbacks come from a fresh record of the same mode, not from this one. If m_normal_bits was
    // set to 4 and nothing is stored, it goes back to the default.
    const LcOmFileFormatCachingProps fresh(m_mode);
    const char *section = GetSection();
    m_compress_flags = LcUSysRegistry::GetInt32(section, "compress_flags", fresh.m_compress_flags, kMode);
    m_colour_bits = LcUSysRegistry::GetInt32(section, "colour_bits", fresh.m_colour_bits, kMode);
    m_normal_bits = LcUSysRegistry::GetInt32(section, "normal_bits", fresh.m_normal_bits, kMode);
    m_tex_coord_bits = LcUSysRegistry::GetInt32(section, "tex_coord_bits", fresh.m_tex_coord_bits, kMode);
    m_precision = LcUSysRegistry::GetFloat(section, "precision", fresh.m_precision, kMode);
}
