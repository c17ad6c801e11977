#pragma once
// LcOmFileFormatCachingProps: the geometry compression settings of one kind
// of model file the kernel writes - published documents (section
// "TKD File Format") or the cache files beside loaded models ("TKC File
// Format"): the compression flags (0: off), the coordinate tolerance in
// metres (0: coordinates kept) and the bits of normals, colours and texture
// coordinates (0: not compressed).
//
// What switching a kind of compression on stores comes from the
// process-wide defaults of the section "File Format Caching Defaults", read
// the first time a record is made and kept for the process.

class LcOmFileFormatCachingProps
{
public:
    enum Mode
    {
        eDOCUMENT = 0, // published documents
        eCACHE = 1     // cache files
    };

    static constexpr const char *kDocumentSection = "TKD File Format";
    static constexpr const char *kCacheSection = "TKC File Format";
    static constexpr const char *kDefaultsSection = "File Format Caching Defaults";
    // The settings store's access mode of every value here: the user's copy,
    // a missing value's default written back.
    static constexpr int kMode = 9;

    // The process-wide values stored when a kind of compression is switched on.
    struct Defaults
    {
        int m_geometry_compression_on = 63;
        double m_coordinate_tolerance = 0.001;
        int m_normal_bits = 8;
        int m_colour_bits = 8;
        int m_tex_coord_bits = 8;
    };

    // Flags at the "Geometry Compression On" default, no tolerance; bit
    // counts at their defaults for documents and 0 for cache files.
    explicit LcOmFileFormatCachingProps(Mode mode);
    LcOmFileFormatCachingProps(const LcOmFileFormatCachingProps &) = default;
    LcOmFileFormatCachingProps &operator=(const LcOmFileFormatCachingProps &) = default;

    bool operator==(const LcOmFileFormatCachingProps &other) const;
    bool operator!=(const LcOmFileFormatCachingProps &other) const { return !(*this == other); }

    const char *GetSection() const { return m_mode == eCACHE ? kCacheSection : kDocumentSection; }

    // "compress_flags", "colour_bits", "normal_bits", "tex_coord_bits" and
    // "precision" to the record's section.
    void RegisterValues() const;
    // The five values, each missing one taking a fresh record's.
    void RestoreValues();

    // The process-wide defaults, read from the store on the first call.
    static Defaults GetDefaults();
    // Forgets them, so the next record reads the store again: for a host
    // (and tests) that changed the defaults section.
    static void ForgetDefaults();

    Mode m_mode;
    int m_compress_flags;
    double m_precision;
    int m_normal_bits;
    int m_colour_bits;
    int m_tex_coord_bits;
};
