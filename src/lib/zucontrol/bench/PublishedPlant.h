// A desktop kernel with a published plant of the project's own builder
// loaded, from a private folder that goes with it; started as a viewing
// program starts. A benchmark keeps one for the process.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "TkPlantBuilder.h"
#include "TkViewingStart.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "partition/LcOaPartition.h"

namespace benchmodel
{
struct PublishedPlant
{
    explicit PublishedPlant(int triangles)
    {
        char pattern[] = "/tmp/bench-plant-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        folder = pattern;
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        const std::string path = folder + "/plant.tkd";
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(triangles);
        LcOpTkdDocument document;
        document.SetPartition(root);
        root->Unref();
        if (root->Update() != 1)
            std::abort();
        std::u16string name(path.begin(), path.end());
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        if (writer.Save(reinterpret_cast<const unsigned short *>(name.c_str()), &document, nullptr) !=
            LcOpTkdWriter::eSAVED)
            std::abort();
        kernel = std::make_unique<LcOmWin32KernelEx>();
        if (kernel->LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr) & 0xffc0)
            std::abort();
    }
    ~PublishedPlant()
    {
        kernel.reset();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    PublishedPlant(const PublishedPlant &) = delete;
    PublishedPlant &operator=(const PublishedPlant &) = delete;

    std::string folder;
    std::unique_ptr<LcOmWin32KernelEx> kernel;
};
} // namespace benchmodel
