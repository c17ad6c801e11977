// Pieces for the extended kernel tests: an extended kernel that takes
// models the way a document load hands them over, an off-screen extended
// viewer, and models of box geometry in groups.
#pragma once

#include <vector>

#include "../model/ModelTestSupport.h"
#include "../shadow/ShadowTestModel.h"
#include "kernelex/LcOpKernelEx.h"
#include "kernelex/LcOpKernelViewerEx.h"
#include "scene/LcOaExGroup.h"
#include "viewer/LcOaOffscreenViewerOf.h"

namespace kexTest
{

class TestKernelEx : public LcOpKernelEx
{
public:
    explicit TestKernelEx(LcOpKernelViewer *viewer, int loadAvatars = 0) : LcOpKernelEx(viewer, loadAvatars)
    {}

    // The models become the review as a load leaves it: one model's own
    // partition is the root, several are gathered under a new one.
    void Show(const std::vector<LcOpModel *> &models)
    {
        int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
        {
            LcOpAutoLock lock(LcOpElement::GetClass(view), this, 0);
            DeleteElement(view, lock);
        }
        LcOpKernelWriteScope scope(this, LcOpPluginEnum::ePART_LOAD_ALL, 1);
        for (LcOpModel *model : models) {
            model->GetPartition()->Update();
            AppendModel(model);
            AddSceneInitialView(model);
        }
        if (models.size() == 1) {
            SetRootPartition(models[0]->GetPartition());
            models[0]->ApplyToPartition(models[0]->GetPartition());
        } else {
            SetRootPartition(new LcOaPartition);
            AddModelPartition(0, (int)models.size());
        }
        UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, 21, nullptr);
        AddDefaultSceneLights();
    }

    void SetCursor(LcOpInputEnum::Cursor) override {}
    // The tools that draw through a window system are the host's.
    LcOpMeasureTool *CreateMeasureTool() override { return nullptr; }
    LcOpHyperlinkTool *CreateHyperlinkTool() override { return nullptr; }
    LcOpRedlineTool *CreateRedlineTool() override { return nullptr; }
    LcOpTooltipTool *CreateTooltipTool() override { return nullptr; }
    LcOpOverlayTool *CreateOverlayTool() override { return nullptr; }
};

using OffscreenViewerEx = LcOaOffscreenViewerOf<LcOpKernelViewerEx>;

// A model of groups of unit boxes: groups[i] boxes in group i, the boxes in
// a row along x, each group one step further along y.
inline LcOpModel *MakeGroupsModel(const char16_t *name, const std::vector<int> &groups, double z)
{
    auto *partition = new LcOaPartition;
    for (size_t g = 0; g < groups.size(); ++g) {
        auto *group = new LcOaExGroup;
        for (int b = 0; b < groups[g]; ++b) {
            auto *box = new shadowtest::BoxGeometry(2.0 * b, 2.0 * (double)g, z);
            box->AddAttribute(shadowtest::Model::Material(0.8, 0.8, 0.8));
            group->AddChild(box);
        }
        partition->AddChild(group);
    }
    auto *model = new LcOpModel;
    auto *scene = new modeltest::BoxScene;
    scene->SetPartition(partition);
    model->SetScene(scene);
    model->SetPartition(partition);
    model->SetName(reinterpret_cast<const unsigned short *>(name));
    model->SetFilename(reinterpret_cast<const unsigned short *>(name));
    return model;
}

} // namespace kexTest
