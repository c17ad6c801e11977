// Geometry compression: the compression record and the compressed forms of
// coordinates, normals, colours, texture coordinates, strip lengths and
// strip indices.
#include "compress/ZuglCompress.h"

#include <cmath>
#include <cstring>

#include "compress/ZuglCompressCoder.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"
#include "value/ZuglArray2f.h"
#include "value/ZuglArray3f.h"
#include "value/ZuglArray4f.h"
#include "value/ZuglArrayi.h"
#include "value/ZuglBox2f.h"
#include "value/ZuglBox3f.h"

namespace
{

LcUComponent s_component;

// Precisions are stored from this format version on.
constexpr int kPrecisionVersion = 26;

// The six axis unit vectors +X, -X, +Y, -Y, +Z, -Z; their markers are -1 to -6.
const float kAxes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr int kMaxAxisMarker = 5;

bool IsQuantisingBits(unsigned bits)
{
    return bits > 0 && bits < 24;
}

// Smallest b from 1 to 31 with 2^b - 1 >= steps, else 32.
int BitsFor(double steps)
{
    for (int b = 1; b < 32; ++b)
        if ((double)((1ull << b) - 1) >= steps)
            return b;
    return 32;
}

// Width of one quantised axis: its bits when a value lies strictly inside
// (0, steps), 1 when values reach steps only, else 0.
unsigned char AxisWidth(const unsigned *table, int distinct, int components, int axis, unsigned steps,
                        int bits)
{
    bool top = false;
    for (int t = 0; t < distinct; ++t) {
        unsigned q = table[t * components + axis];
        if (q > 0 && q < steps)
            return (unsigned char)bits;
        if (q != 0 && q == steps)
            top = true;
    }
    return top ? 1 : 0;
}

// q x step + min, with the one-bit form holding 0 or 1.
float Dequantise(unsigned q, int width, double step, float min)
{
    if (width == 0)
        return min;
    double v = width == 1 ? (q ? 1.0 : 0.0) : (double)q;
    return (float)(v * step + min);
}

// The code a value quantises to, made consistent with reading: when the
// value is exactly what a neighbouring code reads back as, it takes that
// code. Codes are truncations, and the float a code reads back as can lie a
// hair below the exact quotient, so truncation alone would move a value
// just read back to the code below and writing it again would change bytes.
// code is the truncated code, lo and hi the range of codes, back(k) the
// value code k reads back as.
template <typename Back>
long long Snap(long long code, long long lo, long long hi, float value, Back back)
{
    if (back(code) == value)
        return code;
    if (code < hi && back(code + 1) == value)
        return code + 1;
    if (code > lo && back(code - 1) == value)
        return code - 1;
    return code;
}

template <typename Array>
void ReadPlain(LcUReadStream *stream, Array *array)
{
    array->ReadContents(stream);
}

// Copies decoded elements into a fresh array and swaps it in.
template <typename Array, typename Fill>
void Deliver(LcUReadStream *stream, Array *array, int n, Fill fill)
{
    if (stream->IsError())
        return;
    Array fresh;
    if (!fresh.SetNum(n)) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    for (int i = 0; i < n; ++i)
        fill(i, fresh.GetData()[i]);
    fresh.GetArray().Swap(array->GetArray());
}

void SetCorrupt(LcUReadStream *stream)
{
    if (!stream->IsError())
        stream->SetError(LcUStream::ePARSE_ERROR);
}

// The unquantised form of an array: its elements as a float table.
template <typename Vec>
void WriteFloats(ZuglCompressCoder &coder, const Vec *v, int n)
{
    for (int i = 0; i < n; ++i)
        coder.AddFloat(v[i].GetValue());
    coder.WriteCount(0);
    coder.WriteFloatTable();
}

// Reads the float table and index list of an unquantised array of N
// components and delivers its n elements.
template <int N, typename Array>
void ReadFloats(LcUReadStream *stream, ZuglCompressCoder &coder, Array *array, int n)
{
    if (!coder.ReadFloatTable() || !coder.ReadIndexListIfNeeded(-1))
        return;
    const float *table = coder.GetFloatTable();
    const std::vector<int> &index = coder.GetIndexList();
    Deliver(stream, array, n, [&](int i, auto &out) { out.SetValue(table + N * index[(size_t)i]); });
}

// Adds the codes of n elements quantised within [min, max] to the coder
// and sets each axis's width: axis a has steps[a] steps of bits[a] bits,
// and offset is added to a value before it is truncated to its code.
// Returns the maximum to store: an axis stored with width 0 reads back as
// its minimum everywhere, so its maximum is stored as that minimum too and
// the elements read back are written again with the same bytes.
template <int N, typename Vec>
Vec QuantiseInBox(ZuglCompressCoder &coder, const Vec *v, int n, const Vec &min, const Vec &max,
                  double offset, const double *steps, const int *bits)
{
    // The scale to codes, and the dequantising step a reader derives from
    // the stored box.
    double scale[N], back[N];
    for (int a = 0; a < N; ++a) {
        double extent = (double)max[a] - min[a];
        scale[a] = extent >= 1e-20 ? steps[a] / extent : 0.0;
        back[a] = steps[a] > 0 ? extent / steps[a] : 0.0;
    }
    for (int i = 0; i < n; ++i) {
        unsigned q[N];
        for (int a = 0; a < N; ++a) {
            double c = std::trunc(((double)v[i][a] + offset - min[a]) * scale[a]);
            q[a] = c <= 0 ? 0u : c >= steps[a] ? (unsigned)steps[a] : (unsigned)c;
            if (scale[a] > 0)
                q[a] = (unsigned)Snap(q[a], 0, (long long)steps[a], v[i][a], [&](long long k) {
                    return Dequantise((unsigned)k, 2, back[a], min[a]);
                });
        }
        coder.AddUnsigned(q);
    }
    Vec top = max;
    for (int a = 0; a < N; ++a) {
        coder.SetWidth(a, AxisWidth(coder.GetUnsignedTable(), coder.GetDistinctCount(), N, a,
                                    (unsigned)steps[a], bits[a]));
        if (coder.GetWidth(a) == 0)
            top.Set(a, min[a]);
    }
    return top;
}

// Reads the code table and index list of an array quantised within a box
// whose minimum was read, and delivers its n elements as min + code x step,
// stepFor(a, width) giving axis a's step for its stored width.
template <int N, typename Array, typename Vec, typename Step>
void ReadBoxQuantised(LcUReadStream *stream, ZuglCompressCoder &coder, Array *array, int n, const Vec &min,
                      Step stepFor)
{
    if (!coder.ReadIntTable(ZuglCompressCoder::eTABLE_UNSIGNED, 4, 0) || !coder.ReadIndexListIfNeeded(-1))
        return;
    double step[N];
    for (int a = 0; a < N; ++a)
        step[a] = stepFor(a, coder.GetWidth(a));
    const unsigned *table = coder.GetUnsignedTable();
    const std::vector<int> &index = coder.GetIndexList();
    Deliver(stream, array, n, [&](int i, Vec &out) {
        const unsigned *q = table + N * index[(size_t)i];
        for (int a = 0; a < N; ++a)
            out.Set(a, Dequantise(q[a], coder.GetWidth(a), step[a], min[a]));
    });
}

} // namespace

int ZuglCompress::Initialise()
{
    if (s_component.Initialise("ZuglCompress", "ZuglCompress.cpp")) {
        LcUError::Initialise();
        LcUStream::Initialise();
    }
    return 1;
}

int ZuglCompress::Terminate()
{
    if (s_component.Terminate()) {
        LcUStream::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int ZuglCompress::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------
// The record

void ZuglCompress::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteNat32(m_flags);
    if (stream->GetFormatVersion() >= kPrecisionVersion) {
        stream->WriteNat8(m_normal_precision);
        stream->WriteNat8(m_colour_precision);
        stream->WriteNat8(m_texcoord_precision);
        stream->WriteNat8(0);
        stream->WriteSingle(m_coord_precision);
    }
}

void ZuglCompress::ReadContents(LcUReadStream *stream)
{
    m_flags = stream->ReadNat32();
    if (stream->GetCurrentReadVersion() >= kPrecisionVersion) {
        m_normal_precision = stream->ReadNat8();
        m_colour_precision = stream->ReadNat8();
        m_texcoord_precision = stream->ReadNat8();
        stream->ReadNat8();
        m_coord_precision = stream->ReadSingle();
    } else {
        m_normal_precision = m_colour_precision = m_texcoord_precision = 0;
        m_coord_precision = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// Coordinates

void ZuglCompress::WriteCoords(LcUWriteStream *stream, const ZuglArray3f &coords) const
{
    if (!(m_flags & eCOORDS)) {
        coords.WriteContents(stream);
        return;
    }
    int n = coords.GetNum();
    const ZuglVec3f *c = coords.GetData();
    double p = m_coord_local_precision;
    ZuglCompressCoder coder(stream, 3, n);

    int maxBits = 32, sumBits = 0;
    double steps[3] = {0, 0, 0};
    int bits[3] = {0, 0, 0};
    ZuglBox3f box;
    box.MakeEmpty();
    if (p > 0 && std::isfinite(p)) {
        bool finite = true;
        for (int i = 0; i < n && finite; ++i) {
            finite = std::isfinite(c[i].x) && std::isfinite(c[i].y) && std::isfinite(c[i].z);
            box.ExtendBy(c[i]);
        }
        if (finite) {
            maxBits = 0;
            for (int a = 0; a < 3; ++a) {
                double extent = (double)box.GetMax()[a] - box.GetMin()[a];
                steps[a] = std::floor(std::fabs(extent) / p);
                bits[a] = BitsFor(steps[a]);
                maxBits = bits[a] > maxBits ? bits[a] : maxBits;
                sumBits += bits[a];
            }
        }
    }
    if (maxBits < 24 && (long long)(96 - sumBits) * n > 256) {
        // Values are rounded to their nearest code.
        ZuglVec3f top = QuantiseInBox<3>(coder, c, n, box.GetMin(), box.GetMax(), p / 2, steps, bits);
        coder.WriteCount(1);
        stream->WriteSingle((float)p);
        box.GetMin().WriteContents(stream);
        top.WriteContents(stream);
        coder.WriteIntTable(4);
    } else {
        WriteFloats(coder, c, n);
    }
    coder.WriteIndexListIfNeeded();
}

void ZuglCompress::ReadCoords(LcUReadStream *stream, ZuglArray3f *coords) const
{
    if (!(m_flags & eCOORDS)) {
        ReadPlain(stream, coords);
        return;
    }
    ZuglCompressCoder coder(stream, 3);
    int n = coder.GetNum();
    if (coder.IsQuantised()) {
        float p = stream->ReadSingle();
        ZuglVec3f min, max;
        min.ReadContents(stream);
        max.ReadContents(stream);
        ReadBoxQuantised<3>(stream, coder, coords, n, min, [&](int a, int w) {
            double extent = (double)max[a] - min[a];
            double steps = std::floor(std::fabs(extent) / p);
            return w == 0 ? 0.0 : w == 1 ? extent : extent / steps;
        });
    } else {
        ReadFloats<3>(stream, coder, coords, n);
    }
}

// ---------------------------------------------------------------------------
// Texture coordinates

void ZuglCompress::WriteTexCoords(LcUWriteStream *stream, const ZuglArray2f &texCoords) const
{
    if (!(m_flags & eTEXCOORDS)) {
        texCoords.WriteContents(stream);
        return;
    }
    int n = texCoords.GetNum();
    const ZuglVec2f *t = texCoords.GetData();
    int b = m_texcoord_precision;
    ZuglCompressCoder coder(stream, 2, n);
    bool quantise = IsQuantisingBits((unsigned)b) && (long long)(96 - 2 * b) * n > 160;
    ZuglBox2f box;
    box.MakeEmpty();
    for (int i = 0; i < n && quantise; ++i) {
        quantise = std::isfinite(t[i].x) && std::isfinite(t[i].y);
        box.ExtendBy(t[i]);
    }
    if (quantise) {
        // Both axes have b bits; values are truncated to their code.
        const double steps[2] = {(double)((1u << b) - 1), (double)((1u << b) - 1)};
        const int bits[2] = {b, b};
        ZuglVec2f top = QuantiseInBox<2>(coder, t, n, box.GetMin(), box.GetMax(), 0.0, steps, bits);
        coder.WriteCount(1);
        box.GetMin().WriteContents(stream);
        top.WriteContents(stream);
        coder.WriteIntTable(4);
    } else {
        WriteFloats(coder, t, n);
    }
    coder.WriteIndexListIfNeeded();
}

void ZuglCompress::ReadTexCoords(LcUReadStream *stream, ZuglArray2f *texCoords) const
{
    if (!(m_flags & eTEXCOORDS)) {
        ReadPlain(stream, texCoords);
        return;
    }
    ZuglCompressCoder coder(stream, 2);
    int n = coder.GetNum();
    if (coder.IsQuantised()) {
        ZuglVec2f min, max;
        min.ReadContents(stream);
        max.ReadContents(stream);
        ReadBoxQuantised<2>(stream, coder, texCoords, n, min, [&](int a, int w) {
            double extent = (double)max[a] - min[a];
            return w == 0 ? 0.0 : w == 1 ? extent : extent / (std::ldexp(1.0, w) - 1.0);
        });
    } else {
        ReadFloats<2>(stream, coder, texCoords, n);
    }
}

// ---------------------------------------------------------------------------
// Normals

void ZuglCompress::WriteNormals(LcUWriteStream *stream, const ZuglArray3f &normals) const
{
    if (!(m_flags & eNORMALS)) {
        normals.WriteContents(stream);
        return;
    }
    int n = normals.GetNum();
    const ZuglVec3f *v = normals.GetData();
    int b = m_normal_precision;
    ZuglCompressCoder coder(stream, 3, n);
    if (IsQuantisingBits((unsigned)b)) {
        int m = (1 << (b - 1)) - 1;
        for (int i = 0; i < n; ++i) {
            int q[3];
            for (int a = 0; a < 3; ++a) {
                // Clamped so that a longer-than-unit or damaged normal never
                // wraps around in its bit width.
                double s = std::trunc((double)m * v[i][a]);
                q[a] = s >= m ? m : s <= -m ? -m : std::isnan(s) ? 0 : (int)s;
                q[a] = (int)Snap(q[a], -m, m, v[i][a], [&](long long k) { return (float)((double)k / m); });
            }
            int axis = -1;
            for (int k = 0; k < 6 && axis < 0; ++k)
                if (q[0] == (int)kAxes[k][0] * m && q[1] == (int)kAxes[k][1] * m &&
                    q[2] == (int)kAxes[k][2] * m)
                    axis = k;
            if (axis >= 0)
                coder.AddMarker(axis);
            else
                coder.AddSigned(q);
        }
        coder.SetWidth(0, (unsigned char)b);
        coder.SetWidth(1, (unsigned char)b);
        coder.SetWidth(2, (unsigned char)b);
        coder.WriteCount(1);
        coder.WriteIntTable(0);
    } else {
        for (int i = 0; i < n; ++i) {
            int axis = -1;
            for (int k = 0; k < 6 && axis < 0; ++k)
                if (v[i] == ZuglVec3f(kAxes[k]))
                    axis = k;
            if (axis >= 0)
                coder.AddMarker(axis);
            else
                coder.AddFloat(v[i].GetValue());
        }
        coder.WriteCount(0);
        coder.WriteFloatTable();
    }
    coder.WriteIndexListIfNeeded();
}

void ZuglCompress::ReadNormals(LcUReadStream *stream, ZuglArray3f *normals) const
{
    if (!(m_flags & eNORMALS)) {
        ReadPlain(stream, normals);
        return;
    }
    ZuglCompressCoder coder(stream, 3);
    int n = coder.GetNum();
    int b = m_normal_precision;
    const std::vector<int> &index = coder.GetIndexList();
    if (coder.IsQuantised()) {
        // Quantised normals can only be read with the precision they were
        // written with; a record without one cannot decode them.
        if (!IsQuantisingBits((unsigned)b)) {
            SetCorrupt(stream);
            return;
        }
        if (!coder.ReadIntTable(ZuglCompressCoder::eTABLE_SIGNED, 0, b) ||
            !coder.ReadIndexListIfNeeded(kMaxAxisMarker))
            return;
        double m = (double)((1 << (b - 1)) - 1);
        const int *table = coder.GetSignedTable();
        Deliver(stream, normals, n, [&](int i, ZuglVec3f &out) {
            int k = index[(size_t)i];
            if (k < 0)
                out.SetValue(kAxes[-1 - k]);
            else
                out.SetValue((float)(table[3 * k] / m), (float)(table[3 * k + 1] / m),
                             (float)(table[3 * k + 2] / m));
        });
    } else {
        if (!coder.ReadFloatTable() || !coder.ReadIndexListIfNeeded(kMaxAxisMarker))
            return;
        const float *table = coder.GetFloatTable();
        Deliver(stream, normals, n, [&](int i, ZuglVec3f &out) {
            int k = index[(size_t)i];
            out.SetValue(k < 0 ? kAxes[-1 - k] : table + 3 * k);
        });
    }
}

// ---------------------------------------------------------------------------
// Colours

void ZuglCompress::WriteColours(LcUWriteStream *stream, const ZuglArray4f &colours) const
{
    if (!(m_flags & eCOLOURS)) {
        colours.WriteContents(stream);
        return;
    }
    int n = colours.GetNum();
    const ZuglVec4f *c = colours.GetData();
    int b = m_colour_precision;
    ZuglCompressCoder coder(stream, 4, n);
    if (IsQuantisingBits((unsigned)b)) {
        double top = (double)((1u << b) - 1);
        for (int i = 0; i < n; ++i) {
            unsigned q[4];
            for (int a = 0; a < 4; ++a) {
                // Channels outside 0 to 1 (and NaN) are clamped rather than
                // wrapped around in the bit width.
                double s = std::trunc(top * c[i][a]);
                q[a] = s >= top ? (unsigned)top : s > 0 ? (unsigned)s : 0u;
                q[a] = (unsigned)Snap(q[a], 0, (long long)top, c[i][a],
                                      [&](long long k) { return (float)(k / top); });
            }
            coder.AddUnsigned(q);
        }
        for (int a = 0; a < 4; ++a)
            coder.SetWidth(a, (unsigned char)b);
        coder.WriteCount(1);
        coder.WriteIntTable(0);
    } else {
        WriteFloats(coder, c, n);
    }
    coder.WriteIndexListIfNeeded();
}

void ZuglCompress::ReadColours(LcUReadStream *stream, ZuglArray4f *colours) const
{
    if (!(m_flags & eCOLOURS)) {
        ReadPlain(stream, colours);
        return;
    }
    ZuglCompressCoder coder(stream, 4);
    int n = coder.GetNum();
    int b = m_colour_precision;
    const std::vector<int> &index = coder.GetIndexList();
    if (coder.IsQuantised()) {
        if (!IsQuantisingBits((unsigned)b)) {
            SetCorrupt(stream);
            return;
        }
        if (!coder.ReadIntTable(ZuglCompressCoder::eTABLE_UNSIGNED, 0, b) || !coder.ReadIndexListIfNeeded(-1))
            return;
        double top = (double)((1u << b) - 1);
        const unsigned *table = coder.GetUnsignedTable();
        Deliver(stream, colours, n, [&](int i, ZuglVec4f &out) {
            const unsigned *q = table + 4 * index[(size_t)i];
            out.SetValue((float)(q[0] / top), (float)(q[1] / top), (float)(q[2] / top), (float)(q[3] / top));
        });
    } else {
        ReadFloats<4>(stream, coder, colours, n);
    }
}

// ---------------------------------------------------------------------------
// Strips

void ZuglCompress::WriteStripLengths(LcUWriteStream *stream, const ZuglArrayi &lengths) const
{
    if (!(m_flags & eSTRIP_LENS)) {
        lengths.WriteContents(stream);
        return;
    }
    int n = lengths.GetNum();
    const int *v = lengths.GetData();
    long long largest = 0;
    for (int i = 0; i < n; ++i) {
        // A negative length needs as many bits as its magnitude less one.
        long long need = v[i] >= 0 ? v[i] : -(long long)v[i] - 1;
        largest = need > largest ? need : largest;
    }
    int width = 0;
    if (n > 0) {
        width = 32;
        for (int b = 1; b < 32; ++b) {
            if ((long long)((1ll << (b - 1)) - 1) >= largest) {
                width = b;
                break;
            }
        }
    }
    ZuglCompressCoder coder(stream, 1, n);
    for (int i = 0; i < n; ++i)
        coder.AppendSigned(v + i);
    coder.SetWidth(0, (unsigned char)width);
    coder.WriteCount(0);
    coder.WriteIntTable(1);
}

void ZuglCompress::ReadStripLengths(LcUReadStream *stream, ZuglArrayi *lengths) const
{
    if (!(m_flags & eSTRIP_LENS)) {
        ReadPlain(stream, lengths);
        return;
    }
    ZuglCompressCoder coder(stream, 1);
    if (stream->IsError())
        return;
    int n = coder.GetNum();
    if (coder.IsQuantised()) {
        SetCorrupt(stream);
        return;
    }
    if (!coder.ReadIntTable(ZuglCompressCoder::eTABLE_SIGNED, 1, 0))
        return;
    // The table is the lengths themselves: one per strip.
    if (coder.GetDistinctCount() != n) {
        SetCorrupt(stream);
        return;
    }
    const int *table = coder.GetSignedTable();
    Deliver(stream, lengths, n, [&](int i, int &out) { out = table[i]; });
}

void ZuglCompress::WriteStripIndices(LcUWriteStream *stream, const ZuglArrayi &indices) const
{
    if (!(m_flags & eINDICES)) {
        indices.WriteContents(stream);
        return;
    }
    int n = indices.GetNum();
    ZuglCompressCoder coder(stream, 1, n);
    coder.EditIndexList().assign(indices.GetData(), indices.GetData() + n);
    coder.WriteCount(0);
    coder.WriteIndexList();
}

void ZuglCompress::ReadStripIndices(LcUReadStream *stream, ZuglArrayi *indices) const
{
    if (!(m_flags & eINDICES)) {
        ReadPlain(stream, indices);
        return;
    }
    ZuglCompressCoder coder(stream, 1);
    if (stream->IsError())
        return;
    if (coder.IsQuantised()) {
        SetCorrupt(stream);
        return;
    }
    if (!coder.ReadIndexList())
        return;
    const std::vector<int> &list = coder.GetIndexList();
    // Strip indices are never negative: a marker here is damage.
    for (int v : list) {
        if (v < 0) {
            SetCorrupt(stream);
            return;
        }
    }
    Deliver(stream, indices, coder.GetNum(), [&](int i, int &out) { out = list[(size_t)i]; });
}
