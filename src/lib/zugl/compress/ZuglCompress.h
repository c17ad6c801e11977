// ZuglCompress: which vertex arrays a document stores in the drawing layer's
// compact form, and with which precisions. Every compressed array is a table
// of distinct tuples (floats, or quantised integers bit-packed with a width
// per component) and a byte-coded list of table indices; a clear flag stores
// the array in its plain typed-array form.
#pragma once

#include <cstdint>

class LcUWriteStream;
class LcUReadStream;
class ZuglArray2f;
class ZuglArray3f;
class ZuglArray4f;
class ZuglArrayi;

class ZuglCompress
{
public:
    enum Flag : unsigned
    {
        eCOORDS = 1,
        eNORMALS = 2,
        eCOLOURS = 4,
        eTEXCOORDS = 8,
        eSTRIP_LENS = 16,
        eINDICES = 32,
        eALL = 63
    };

    // Every field zero.
    ZuglCompress() = default;

    // Component "ZuglCompress".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags) { m_flags = flags; }
    // Bits per component: 1 to 23 quantise, 0 or 24 and above keep floats.
    unsigned char GetNormalPrecision() const { return m_normal_precision; }
    void SetNormalPrecision(unsigned char bits) { m_normal_precision = bits; }
    unsigned char GetColourPrecision() const { return m_colour_precision; }
    void SetColourPrecision(unsigned char bits) { m_colour_precision = bits; }
    unsigned char GetTextureCoordinatePrecision() const { return m_texcoord_precision; }
    void SetTextureCoordinatePrecision(unsigned char bits) { m_texcoord_precision = bits; }
    // Quantisation step of coordinates in world units (0 or less: none).
    // Sets the stored and the local precision.
    float GetCoordinatePrecision() const { return m_coord_precision; }
    void SetCoordinatePrecision(float step) { m_coord_precision = m_coord_local_precision = step; }
    // The step writing uses; never stored.
    float GetCoordinateLocalPrecision() const { return m_coord_local_precision; }
    void SetCoordinateLocalPrecision(float step) { m_coord_local_precision = step; }

    // The record itself; precisions from format version 26 on.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    // Each writes the compressed form when its flag is set, else the plain
    // typed-array form. A read resizes the array to the element count and
    // fills it; a damaged array sets the stream's error (16) and leaves the
    // array as it was.
    void WriteCoords(LcUWriteStream *stream, const ZuglArray3f &coords) const;
    void ReadCoords(LcUReadStream *stream, ZuglArray3f *coords) const;
    void WriteNormals(LcUWriteStream *stream, const ZuglArray3f &normals) const;
    void ReadNormals(LcUReadStream *stream, ZuglArray3f *normals) const;
    void WriteColours(LcUWriteStream *stream, const ZuglArray4f &colours) const;
    void ReadColours(LcUReadStream *stream, ZuglArray4f *colours) const;
    void WriteTexCoords(LcUWriteStream *stream, const ZuglArray2f &texCoords) const;
    void ReadTexCoords(LcUReadStream *stream, ZuglArray2f *texCoords) const;
    void WriteStripLengths(LcUWriteStream *stream, const ZuglArrayi &lengths) const;
    void ReadStripLengths(LcUReadStream *stream, ZuglArrayi *lengths) const;
    void WriteStripIndices(LcUWriteStream *stream, const ZuglArrayi &indices) const;
    void ReadStripIndices(LcUReadStream *stream, ZuglArrayi *indices) const;

    bool operator==(const ZuglCompress &o) const
    {
        return m_flags == o.m_flags && m_normal_precision == o.m_normal_precision &&
               m_colour_precision == o.m_colour_precision && m_texcoord_precision == o.m_texcoord_precision &&
               m_coord_precision == o.m_coord_precision;
    }
    bool operator!=(const ZuglCompress &o) const { return !(*this == o); }

private:
    unsigned m_flags = 0;
    unsigned char m_normal_precision = 0;
    unsigned char m_colour_precision = 0;
    unsigned char m_texcoord_precision = 0;
    float m_coord_precision = 0.0f;
    float m_coord_local_precision = 0.0f;
};
