#include "TkRenderKernel.h"

#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdReader.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "model/LcOpModel.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOpTarnwickScene.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpSpeedElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpPluginEnum.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The scene of a published document: its partition, review elements and
// statistics text.
class TkdScene : public LcOpTarnwickScene
{
public:
    TkdScene() : LcOpTarnwickScene("TkdScene") {}
    void ISetSceneStats(const LcUWideString &stats) override { m_stats = stats; }

protected:
    int ISceneStats(LcUWideStringBuffer *out) override
    {
        if (!m_stats.GetString() || !*m_stats.GetString())
            return 0;
        out->SetString(m_stats.GetString());
        return 1;
    }

private:
    LcUWideString m_stats;
};

} // namespace

TkRenderKernel::TkRenderKernel(LcOaViewer *viewer) : LcOpKernel(viewer) {}

TkRenderKernel::~TkRenderKernel()
{
    // The review lets go of the model before the document closes its file.
    DeleteKernelContents();
}

int TkRenderKernel::Open(const unsigned short *name, LcUFileURL *access)
{
    ClearLoadStatus();
    auto document = std::make_unique<LcOpTkdDocument>();
    LcOpTkdReader reader;
    reader.SetFileURL(access);
    const int status = reader.Read(name, document.get(), nullptr);
    if (LcOpFileStatus::IsFailure(status) || !document->GetPartition())
        return LcOpFileStatus::IsFailure(status) ? status : LcOpFileStatus::eNOTHING_USABLE;

    auto *scene = new TkdScene;
    scene->SetFilename(name);
    scene->SetLoadStatus(status);
    scene->SetPartition(document->GetPartition());
    scene->SwapProps(document->EditSceneProps());
    if (document->HasStats())
        scene->ISetSceneStats(document->GetStats());
    auto *model = new LcOpModel;
    model->SetScene(scene);
    model->SetPartition(document->GetPartition());
    model->SetNative(1);
    model->SetName(name);
    model->SetFilename(name);

    // The review is the document alone: what was shown goes, and the
    // current view comes from the document or is made to see all of it.
    DeleteKernelContents();
    {
        const int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
        LcOpAutoLock lock(LcOpElement::GetClass(view), this, 0);
        DeleteElement(view, lock);
    }
    // The review elements the document brings (its view, background,
    // lighting and speed settings...) become the review's.
    const LcOpElementList &elements = scene->GetProps().GetElements();
    for (int i = 0; i < elements.GetNumSlots(); ++i) {
        const LcOpElement *element = elements.GetElement(i);
        if (!element)
            continue;
        LcOpAutoLock lock(LcOpElement::GetClass(i), this, 0);
        if (LcOpElement *mine = EditElement(i, lock))
            mine->CopyFrom(element);
    }
    m_document = std::move(document);
    LcOpKernelWriteScope scope(this, LcOpPluginEnum::ePART_LOAD_ALL, 1);
    LcOaPartition *partition = model->GetPartition();
    partition->Update();
    AppendModel(model);
    AddSceneInitialView(model);
    SetRootPartition(partition);
    model->ApplyToPartition(partition);
    // Without a progress object the update shows no text.
    UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, 0, nullptr);
    const LcLVec3f &ambient = EditRootPartition()->GetGlobalAmbient();
    if (!EditRootPartition()->GetNumLights() && ambient[0] == 0.0 && ambient[1] == 0.0 && ambient[2] == 0.0)
        AddDefaultSceneLights();
    scope.Close();
    // A review just opened has nothing to undo and nothing changed.
    ClearUndo();
    ClearModifiedFlags();
    return status;
}

unsigned TkRenderKernel::GetTriangles() const
{
    const LcOaPartition *root = GetPartition();
    return root ? root->GetNumTris() : 0;
}

void TkRenderKernel::SetFrameBudget(double seconds)
{
    const int index = LcOpElement::FindElement(LcOpSpeedElement::kClassName);
    LcOpAutoLock lock(LcOpElement::GetClass(index), this, 0);
    if (auto *speed = static_cast<LcOpSpeedElement *>(EditElement(index, lock)))
        speed->SetTargetFrameTime(seconds);
}
