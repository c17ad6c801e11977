// Pieces for the model and kernel viewer tests: a box geometry node in one
// vertex colour, and a review kernel that takes models the way a document
// load hands them over (models appended, the root made of their
// partitions, brought up to date and lit) under one kernel write scope.
#pragma once

#include "kernel/LcOpKernel.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "model/LcOpModel.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOpScene.h"
#include "standard/LcOpCurrentViewElement.h"
#include "state/LcOpAutoLock.h"
#include "zumodel/tests/viewer/CubeGeometry.h"

namespace modeltest
{

// The six faces of an axis-aligned box, wound outwards, with face normals,
// in one vertex colour.
using BoxGeometry = viewertest::CubeGeometry;

// A scene as a plug-in leaves it: its partition, no review elements.
class BoxScene : public LcOpScene
{
public:
    BoxScene() : LcOpScene("BoxScene") {}
};

// A model whose partition holds one box, with its scene.
inline LcOpModel *MakeBoxModel(const char16_t *name, const LcLPos3f &lo, const LcLPos3f &hi,
                               const LcLVec3f &colour)
{
    auto *partition = new LcOaPartition;
    partition->AddChild(new BoxGeometry(lo, hi, colour));
    auto *model = new LcOpModel;
    auto *scene = new BoxScene;
    scene->SetPartition(partition);
    model->SetScene(scene);
    model->SetPartition(partition);
    model->SetName(reinterpret_cast<const unsigned short *>(name));
    model->SetFilename(reinterpret_cast<const unsigned short *>(name));
    return model;
}

class ModelKernel : public LcOpKernel
{
public:
    using LcOpKernel::AddDefaultSceneLights;
    using LcOpKernel::AddModelPartition;
    using LcOpKernel::AddSceneInitialView;
    using LcOpKernel::AppendModel;
    using LcOpKernel::LcOpKernel;
    using LcOpKernel::UpdateRootPartition;

    // The models become the review, as a load leaves it: one model's own
    // partition is the root, several are gathered under a new one; a root
    // without lights or ambient colour gets the default lights.
    void Show(const std::vector<LcOpModel *> &models)
    {
        // The review elements come from the documents, which bring no
        // current view here.
        int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
        {
            LcOpAutoLock lock(LcOpElement::GetClass(view), this, 0);
            DeleteElement(view, lock);
        }
        LcOpKernelWriteScope scope(this, LcOpPluginEnum::ePART_LOAD_ALL, 1);
        for (LcOpModel *model : models) {
            // Loaded scenes are complete before they join the review.
            model->GetPartition()->Update();
            AppendModel(model);
            AddSceneInitialView(model);
        }
        if (models.size() == 1) {
            SetRootPartition(models[0]->GetPartition());
            models[0]->ApplyToPartition(models[0]->GetPartition());
        } else {
            auto *root = new LcOaPartition;
            SetRootPartition(root);
            AddModelPartition(0, (int)models.size());
        }
        UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, 21, nullptr);
        const LcLVec3f &ambient = EditRootPartition()->GetGlobalAmbient();
        if (!EditRootPartition()->GetNumLights() && ambient[0] == 0.0 && ambient[1] == 0.0 &&
            ambient[2] == 0.0)
            AddDefaultSceneLights();
    }
};

} // namespace modeltest
