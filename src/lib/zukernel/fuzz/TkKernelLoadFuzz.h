// The reading road of the kernel load fuzz target, shared with the test that
// checks its seeds. Input: a whole published document, handed to a review
// kernel as a chunk file the caller holds (LoadTKD), so that the built-in
// published-document plug-in, its scene and the kernel's assembly of the
// review all see it. A document that loads is drawn from nothing but the
// kernel's state: every geometry is asked for and the model is saved again
// into memory through its plug-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chunk/LcUChunkFileBuffer.h"
#include "docplugin/LcOpQelPlugin.h"
#include "fragment/LcOaFragment.h"
#include "kernel/LcOpKernel.h"
#include "model/LcOpModel.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/LcOpScene.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideStringBuffer.h"

// Answers one password prompt with "fuzz" and accepts publish information.
class TkKernelLoadFuzzProgress : public LcOpDummyProgress
{
public:
    int ProgressPublished(const LcOaPublishAttribute *, LcUWideStringBuffer *password) override
    {
        if (!password)
            return 1;
        if (m_asked++)
            return 0;
        static const unsigned short kPassword[] = {'f', 'u', 'z', 'z', 0};
        password->SetString(kPassword);
        return 1;
    }

private:
    int m_asked = 0;
};

// The kernel's load status for the input. The plug-in database must hold
// the built-in plug-ins (LcOpDB::LoadPlugins).
inline int TkKernelLoadFuzz(const uint8_t *data, size_t size)
{
    if (size > (1u << 24))
        return LcOpFileStatus::eCANNOT_READ;
    LcUChunkFileBuffer file;
    if (size && !file.Assign(data, (std::uint32_t)size))
        return LcOpFileStatus::eCANNOT_READ;
    static const unsigned short kName[] = {'f', 'u', 'z', 'z', '.', 't', 'k', 'd', 0};
    LcOpKernel kernel;
    TkKernelLoadFuzzProgress progress;
    int status = kernel.LoadTKD(&file, &progress, kName);
    if (LcOpFileStatus::IsFailure(status) || !kernel.GetPartition())
        return status;
    std::vector<LcOaFragment *> fragments;
    kernel.EditRootPartition()->GetFragments(&fragments);
    for (LcOaFragment *fragment : fragments)
        if (ZuglGeomRef *ref = fragment->GetGeomRef())
            ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
    LcOpModel *model = kernel.GetModel(0);
    auto *plugin = static_cast<LcOpQelPlugin *>(LcOpDB::GetTarnwickPlugin());
    if (model && model->GetScene() && plugin) {
        LcUChunkFileBuffer copy;
        plugin->SetForcedFile(&copy);
        plugin->Save(model->GetScene(), LcUWideString(kName), nullptr);
        plugin->SetForcedFile(nullptr);
    }
    return status;
}
