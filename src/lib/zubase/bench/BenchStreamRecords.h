// BenchStreamRecords: the workload of the stream benchmarks. A record of a
// typical mesh chunk (a tag byte, a few scalars, a short text, 64 small value
// triples and three arrays of about 2 MB together), written and read back
// through LcUWriteStream and LcUReadStream, and the start-up that lets the
// streams run with every error post accepted quietly.
#pragma once

#include <vector>

#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"

// The arrays of one record.
struct BenchMeshData
{
    std::vector<double> positions = std::vector<double>(3 * 4096);
    std::vector<float> normals = std::vector<float>(3 * 4096);
    std::vector<int> indices = std::vector<int>(3 * 8192);
    BenchMeshData()
    {
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = (double)i * 0.25;
        for (size_t i = 0; i < normals.size(); ++i)
            normals[i] = (float)i * 0.5f;
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = (int)i;
    }
};

inline void BenchWriteRecords(LcUWriteStream &w, const BenchMeshData &d, int records)
{
    for (int r = 0; r < records; ++r) {
        w.WriteNat8((unsigned char)r);
        w.WriteInt32(r);
        w.WriteDouble(r * 1.5);
        w.WriteString("mesh");
        for (int i = 0; i < 64; ++i) {
            w.WriteNat8((unsigned char)i);
            w.WriteNat32((unsigned)i);
            w.WriteSingle((float)i);
        }
        w.WriteDoubleArray(d.positions.data(), (long)d.positions.size());
        w.WriteSingleArray(d.normals.data(), (long)d.normals.size());
        w.WriteInt32Array(d.indices.data(), (long)d.indices.size());
    }
}

inline void BenchReadRecords(LcUReadStream &r, BenchMeshData &d, int records)
{
    LcUStringBuffer text;
    for (int k = 0; k < records; ++k) {
        r.ReadNat8();
        r.ReadInt32();
        r.ReadDouble();
        r.ReadString(&text);
        for (int i = 0; i < 64; ++i) {
            r.ReadNat8();
            r.ReadNat32();
            r.ReadSingle();
        }
        r.ReadDoubleArray(d.positions.data(), (long)d.positions.size());
        r.ReadSingleArray(d.normals.data(), (long)d.normals.size());
        r.ReadInt32Array(d.indices.data(), (long)d.indices.size());
    }
}

inline int BenchAcceptPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

// Starts the error service and the streams once per program; every post is
// accepted so that no warning stops a benchmark.
inline void BenchStreamSetup()
{
    static bool done = [] {
        LcUError::Initialise();
        LcUError::SetHandler(BenchAcceptPost, -1, nullptr, -1);
        LcUStream::Initialise();
        return true;
    }();
    (void)done;
}
