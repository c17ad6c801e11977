// The kernel benchmarks' shared set-up: the kernel's classes and built-in
// plug-ins started once, and published models made of height fields of
// about ten thousand triangles each, laid out in rows.
#pragma once

#include <cstdlib>
#include <string>

#include "../tests/document/TkdTestBoxes.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "plugindb/LcOpDB.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "viewer/LcOaViewer.h"

// The side of one height field in vertices.
constexpr int kBenchFieldGrid = 72;

inline void BenchStartKernel()
{
    LcOpKernel::Initialise();
    LcOpStandardElements::Initialise();
    LcOpShadowElements::Initialise();
    LcOaViewer::Initialise();
    LcOaLight::Initialise();
    LcOaPublishAttribute::Initialise();
    TkdStartBoxClasses();
    LcOpDB::LoadPlugins(nullptr, 0);
}

// Writes a published document of meshes height fields, columns to a row,
// whose heights come from seed, seed + 1, …; its name in UTF-16. triangles
// (may be null) receives the model's triangle count. Aborts on failure:
// a benchmark without its input measures nothing.
inline std::u16string BenchWriteFieldModel(const std::string &path, unsigned seed, int meshes, int columns,
                                           unsigned *triangles = nullptr)
{
    LcOpTkdDocument doc;
    LcOaPartition *root = new LcOaPartition;
    for (int m = 0; m < meshes; ++m) {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(new LcOaExTransform(
            LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1),
                        LcLVec3f(kBenchFieldGrid * (m % columns), kBenchFieldGrid * (m / columns), 0)),
            0));
        group->AddChild(TkdStoredMesh(seed + (unsigned)m, kBenchFieldGrid));
        root->AddChild(group);
    }
    doc.SetPartition(root);
    if (root->Update() != 1)
        std::abort();
    if (triangles)
        *triangles = root->GetNumTris();
    const std::u16string name(path.begin(), path.end());
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(reinterpret_cast<const unsigned short *>(name.c_str()), &doc, nullptr) !=
        LcOpTkdWriter::eSAVED)
        std::abort();
    return name;
}
