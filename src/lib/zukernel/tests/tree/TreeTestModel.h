// A review of two models built in code, for the property node and model
// tree tests: a plant in millimetres and a site in metres under a root in
// metres.
//
//   plant (partition, mm, file "plant.tkd", source "C:\models\plant.dwg",
//          scaled into metres and moved 2 m along x)
//     Pumps (layer, material "Steel")
//       (unnamed insert) -> [unnamed box, "P-1" box, "P-1" box]
//       Valve (box, property category "Pipe": Diameter 50 mm, Rating 16)
//     Frame (group) -> [Beam (insert of one box, named "Beam")]
//     Hidden (group, hidden) -> [Inside (box)]
//   site (partition, m, turned a quarter about z)
//     Road (group), Kerb (box, property category "Size": Height 0.15 m)
#pragma once

#include <memory>
#include <string>

#include "../model/ModelTestSupport.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaExPropertyAttribute.h"
#include "attribute/LcOaExTransform.h"
#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "attribute/LcOaTransform.h"
#include "name/LcOaName.h"
#include "options/LcOpGlobalProps.h"
#include "name/LcOaNameDict.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaExGroup.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "unit/LcOaUnit.h"

namespace treetest
{

inline const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// A wide text as a string to compare; empty for none.
inline std::u16string Text(const unsigned short *text)
{
    std::u16string out;
    for (; text && *text; ++text)
        out.push_back((char16_t)*text);
    return out;
}

inline LcOaGroup *Group(const char16_t *name)
{
    auto *group = new LcOaExGroup;
    if (name)
        group->SetUserName(W(name));
    return group;
}

inline LcOaNode *Box(const char16_t *name, double x = 0.0)
{
    auto *box = new modeltest::BoxGeometry(LcLPos3f(x, 0, 0), LcLPos3f(x + 1, 1, 1), LcLVec3f(0.5, 0.5, 0.5));
    if (name)
        box->SetUserName(W(name));
    return box;
}

// The kernel components the review needs, started for one test.
class Components
{
public:
    Components()
    {
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
        LcOaPropertyAttribute::Initialise();
    }
    ~Components()
    {
        LcOaPropertyAttribute::Terminate();
        LcOaMaterial::Terminate();
        LcOaTransform::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernel::Terminate();
    }
};

// A review kernel whose options a test switches on and changes, as the
// options pages do.
class ReviewKernel : public modeltest::ModelKernel
{
public:
    const LcOpGlobalProps *GetGlobalProps() const override { return m_with_options ? &m_props : nullptr; }
    int m_with_options = 0;
    LcOpGlobalProps m_props;
};

class Review
{
public:
    Review()
    {
        m_plant = new LcOaPartition;
        m_plant->SetLinearUnits(LcOaUnit::eMILLIMETRES);
        // The first file name a partition gets is its source file name.
        m_plant->SetFilename(u"C:\\models\\plant.dwg");
        m_plant->SetCreator("Plant Designer 7");

        m_pumps = Group(u"Pumps");
        m_pumps->SetDirect(1);
        m_steel = new LcOaExMaterial;
        m_steel->SetClassNameEx(LcOaNameDict::Find(nullptr, "LcOaMaterial", nullptr));
        m_steel->SetUserName(W(u"Steel"));
        m_pumps->AddAttribute(m_steel);
        m_insert = Group(nullptr);
        m_insert->SetInsert(1);
        m_insert->AddChild(Box(nullptr, 0));
        m_insert->AddChild(Box(u"P-1", 2));
        m_insert->AddChild(Box(u"P-1", 4));
        m_valve = Box(u"Valve", 6);
        auto *pipe = new LcOaExPropertyAttribute(W(u"Main line"));
        pipe->SetClassNameEx(m_kernel.EditNameDict()->Find(W(u"Pipe"), "Pipe"));
        pipe->EditProperties().AddLinearFloat(m_kernel.EditNameDict()->Find(W(u"Diameter"), "Diameter"),
                                              50.0);
        pipe->EditProperties().AddInt32(m_kernel.EditNameDict()->Find(W(u"Rating"), "Rating"), 16);
        m_valve->AddAttribute(pipe);
        m_pipe = pipe;
        m_pumps->AddChild(m_insert);
        m_pumps->AddChild(m_valve);

        m_frame = Group(u"Frame");
        LcOaGroup *beam = Group(u"Beam");
        beam->SetInsert(1);
        beam->AddChild(Box(nullptr, 8));
        m_frame->AddChild(beam);
        m_hidden = Group(u"Hidden");
        m_hidden->AddChild(Box(u"Inside", 10));

        m_plant->AddChild(m_pumps);
        m_plant->AddChild(m_frame);
        m_plant->AddChild(m_hidden);

        m_site = new LcOaPartition;
        m_site->SetLinearUnits(LcOaUnit::eMETRES);
        m_site->AddChild(Group(u"Road"));
        LcOaNode *kerb = Box(u"Kerb", 12);
        auto *size = new LcOaExPropertyAttribute(W(u"Kerb size"));
        size->SetClassNameEx(m_kernel.EditNameDict()->Find(W(u"Size"), "Size"));
        size->EditProperties().AddLinearFloat(m_kernel.EditNameDict()->Find(W(u"Height"), "Height"), 0.15);
        kerb->AddAttribute(size);
        m_site->AddChild(kerb);

        // A model in millimetres is scaled into the root's metres and moved
        // 2 m along x; the site is turned a quarter about z.
        m_kernel.Show(
            {Model(m_plant, u"plant.tkd", LcLMatrix3f(0.001, 0, 0, 0, 0.001, 0, 0, 0, 0.001),
                   LcLVec3f(2, 0, 0)),
             Model(m_site, u"site.tkd", LcLMatrix3f(0, 1, 0, -1, 0, 0, 0, 0, 1), LcLVec3f(0, 0, 0))});
        m_hidden->SetOverrideHide(1);
    }

    const LcOaPathLink *Plant() const { return m_kernel.FileToPath(0); }
    const LcOaPathLink *Site() const { return m_kernel.FileToPath(1); }
    // The link of the child at index below link.
    static const LcOaPathLink *Child(const LcOaPathLink *link, int index)
    {
        const LcOaPathLink *child = link ? link->GetFirstChild() : nullptr;
        for (int i = 0; i < index && child; ++i)
            child = child->GetNextSibling();
        return child;
    }
    const LcOaPathLink *Pumps() const { return Child(Plant(), 0); }
    const LcOaPathLink *Valve() const { return Child(Pumps(), 1); }

    ReviewKernel m_kernel;
    LcOaPartition *m_plant = nullptr;
    LcOaPartition *m_site = nullptr;
    LcOaGroup *m_pumps = nullptr;
    LcOaGroup *m_insert = nullptr;
    LcOaGroup *m_frame = nullptr;
    LcOaGroup *m_hidden = nullptr;
    LcOaNode *m_valve = nullptr;
    LcOaExMaterial *m_steel = nullptr;
    LcOaPropertyAttribute *m_pipe = nullptr;

private:
    // The model as a load hands it over: its units and transform are
    // carried onto its partition when it joins the review.
    static LcOpModel *Model(LcOaPartition *partition, const char16_t *file, const LcLMatrix3f &matrix,
                            const LcLVec3f &translation)
    {
        auto *model = new LcOpModel;
        auto *scene = new modeltest::BoxScene;
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        model->SetName(W(file));
        model->SetFilename(W(file));
        model->SetLinearUnits((LcOaUnit::Linear)partition->GetLinearUnits());
        model->EditMatrix() = matrix;
        model->EditTranslation() = translation;
        return model;
    }
};

} // namespace treetest
