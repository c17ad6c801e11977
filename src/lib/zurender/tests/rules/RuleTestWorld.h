// A small review for the material rules and the context commands: a real
// review kernel (answering the user's global properties) over a model of
// named groups, the module's materials added through its edits, and a
// readable list of the assignments.
//
//   root
//     Brick      a layer (direct flag)       scene material "Oak"
//       x        scene material "Brick"
//     y          scene material "Slate"      property Dims/Width 2 m (length)
//     s          shared node: instances s1 (under root) and s2 (under y),
//                scene material "Slate"
//     g, h       geometry nodes (boxes of side 2, no texture coordinates)
//     t          a geometry node (the same box with texture coordinates)
#pragma once

#include "element/VistrelElementTestKit.h"

#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "options/LcOpGlobalProps.h"
#include "selection/LcOpSelectionSet.h"
#include "standard/LcOpSelectionElement.h"
#include "resource/LcUResource.h"
#include "standard/LcOpSelectionSetsElement.h"

#include <map>
#include <string>
#include <vector>

namespace ruletest
{

using vistreltest::MaterialEntity;

inline std::u16string U16(const char *text)
{
    std::u16string out;
    for (const char *c = text; *c; ++c)
        out.push_back(char16_t(static_cast<unsigned char>(*c)));
    return out;
}

inline const unsigned short *Wide(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

// The kernel with the user's global properties, as the desktop's kernel
// answers them; it counts the edits begun.
class RuleKernel : public LcOpKernel
{
public:
    // For a review whose model the selection tree lists.
    using LcOpKernel::AppendModel;
    const LcOpGlobalProps *GetGlobalProps() const override { return m_no_props ? nullptr : &m_props; }
    void BeginEdit(const char *name) override
    {
        ++m_edits;
        LcOpKernel::BeginEdit(name);
    }
    LcOpGlobalProps m_props;
    // Answers no global properties, as a kernel without a desktop does.
    bool m_no_props = false;
    int m_edits = 0;
};

// The model's root, released after the kernel has gone.
struct RulePartition
{
    RulePartition()
    {
        LcOaPropertyAttribute::Initialise();
        partition = new LcOaPartition;
        partition->Ref();
    }
    ~RulePartition()
    {
        partition->Unref();
        LcOaPropertyAttribute::Terminate();
    }
    RulePartition(const RulePartition &) = delete;
    RulePartition &operator=(const RulePartition &) = delete;
    LcOaPartition *partition;
};

class RuleWorld
{
public:
    RuleWorld()
    {
        m_partition->SetLinearUnits(LcOaUnit::eMETRES);
        LcOaExGroup *brick = Group(m_partition, "Brick");
        brick->SetDirect(1);
        SceneMaterial(brick, "Oak");
        LcOaExGroup *x = Group(brick, "x");
        SceneMaterial(x, "Brick");
        LcOaExGroup *y = Group(m_partition, "y");
        SceneMaterial(y, "Slate");
        LcOaPropertyAttribute *dims = new LcOaPropertyAttribute;
        dims->SetClassNameEx(Name("Dims"));
        dims->EditProperties().AddLinearFloat(Name("Width"), 2.0);
        y->AddAttribute(dims);
        m_shared = Group(m_partition, "s");
        SceneMaterial(m_shared, "Slate");
        y->AddChild(m_shared);
        m_partition->AddChild(m_geometry);
        m_partition->AddChild(m_second);
        m_partition->AddChild(m_textured);
        m_partition->Update(LcOaPartition::eUPDATE_ALL);
        kernel.SetRootPartition(m_partition);
        Label(m_partition->GetRootLink(), "");
    }
    RuleWorld(const RuleWorld &) = delete;
    RuleWorld &operator=(const RuleWorld &) = delete;

    LcOaName *Name(const char *internal)
    {
        return kernel.EditNameDict()->Find(Wide(U16(internal)), internal);
    }
    const LcOaPathLink *Link(const std::string &label) const { return m_links.at(label); }
    const LcOaNode *Node(const std::string &label) const { return Link(label)->GetNode(); }
    const LcOaExGeometry *Geometry(const std::string &label) const
    {
        return static_cast<const LcOaExGeometry *>(Node(label));
    }

    // The module's materials of these names (plain colours).
    void AddMaterials(std::vector<const char *> names)
    {
        for (const char *name : names) {
            _LtEntity *entity = MaterialEntity(name, 1, 0, 0);
            LcOwVistrelElement::DeltaAddMaterial(&kernel, entity);
            LiEntityDestroy(entity);
        }
        kernel.ClearUndo();
    }
    // Runs work in a child with the kit, the kernel, the Vistrel and
    // primitive-flags elements and the shipped string tables started.
    static std::string Run(const std::function<std::string()> &work)
    {
        return vistreltest::RunWithElement([&] {
            const std::u16string dir = U16(TK_BINARY_DIR "/lib");
            LcUResource::AddStrings(Wide(dir), nullptr, nullptr);
            LcOwPrimitiveFlagsElement::Initialise();
            const std::string text = work();
            LcOwPrimitiveFlagsElement::Terminate();
            return text;
        });
    }
    void Select(std::vector<std::string> labels)
    {
        LcOpSelection selection;
        for (const std::string &label : labels)
            selection.AddPath(Link(label));
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), &kernel, 0);
        if (LcOpSelectionElement *e = LcOpSelectionElement::Edit(&kernel, lock))
            e->Set(selection);
    }
    void AddSet(const char *name, std::vector<std::string> labels)
    {
        LcOpSelectionSet set;
        set.m_name.SetString(Wide(U16(name)));
        LcOpSelection selection;
        for (const std::string &label : labels)
            selection.AddPath(Link(label));
        set.m_content.SetExplicitSelection(selection);
        LcOpAutoLock lock(LcOpSelectionSetsElement::GetClass(), &kernel, 0);
        if (LcOpSelectionSetsElement *e = LcOpSelectionSetsElement::Edit(&kernel, lock))
            e->Add(set);
    }

    // "label>material" sorted, a node's assignment as "name*>material";
    // "no element" without one.
    std::string Assignments() const
    {
        const LcOwVistrelElement *e = LcOwVistrelElement::Get(static_cast<const LcOpState *>(&kernel));
        if (!e)
            return "no element";
        std::vector<std::unique_ptr<LcOwMaterialMapping>> mappings;
        e->GetMappings(&mappings);
        std::vector<std::string> items;
        for (const auto &m : mappings) {
            std::string label = "?";
            if (m->GetPath()) {
                auto found = m_labels.find(m->GetPath());
                if (found != m_labels.end())
                    label = found->second;
            } else if (m->GetNode()) {
                LcUWideStringBuffer name;
                m->GetNode()->GetUserNameA(&name);
                label = name.GetString() ? Utf8(name.GetString()) : "?";
            }
            items.push_back(label + (m->IsAllInstances() ? "*" : "") + ">" +
                            (m->GetMaterial() ? Utf8(m->GetMaterial()->GetWideName()) : "-"));
        }
        std::sort(items.begin(), items.end());
        std::string text;
        for (const std::string &item : items)
            text += (text.empty() ? "" : " ") + item;
        return text;
    }

private:
    LcOaExGroup *Group(LcOaGroup *parent, const char *name)
    {
        LcOaExGroup *group = new LcOaExGroup;
        group->SetUserName(Wide(U16(name)));
        parent->AddChild(group);
        return group;
    }
    void SceneMaterial(LcOaNode *node, const char *name)
    {
        LcOaExMaterial *material = new LcOaExMaterial;
        material->SetUserName(Wide(U16(name)));
        node->AddAttribute(material);
    }
    // Links by their nodes' names; the shared node's instances s1, s2.
    void Label(const LcOaPathLink *link, const std::string &prefix)
    {
        for (const LcOaPathLink *c = link->GetFirstChild(); c; c = c->GetNextSibling()) {
            LcUWideStringBuffer name;
            c->GetNode()->GetUserNameA(&name);
            std::string label = name.GetString() ? Utf8(name.GetString()) : "?";
            if (c->GetNode() == m_shared)
                label = prefix.empty() ? "s1" : "s2";
            else if (c->GetNode() == m_geometry)
                label = "g";
            else if (c->GetNode() == m_second)
                label = "h";
            else if (c->GetNode() == m_textured)
                label = "t";
            m_links[label] = c;
            m_labels[c] = label;
            Label(c, label);
        }
    }

    texturetest::SceneClasses m_classes;
    std::vector<LcLPos3f> m_corners =
        texturetest::BoxCorners(LcLPos3f(0, 0, 0), LcLVec3f(1, 1, 1), texturetest::Identity());
    LcOaExGeometry *m_geometry = new texturetest::MeshNode(&m_corners);
    LcOaExGeometry *m_second = new texturetest::MeshNode(&m_corners);
    LcOaExGeometry *m_textured = new texturetest::TexturedBox(&m_corners);
    RulePartition m_root;
    LcOaPartition *m_partition = m_root.partition;
    LcOaExGroup *m_shared = nullptr;
    std::map<std::string, const LcOaPathLink *> m_links;
    std::map<const LcOaPathLink *, std::string> m_labels;

public:
    RuleKernel kernel;
};

} // namespace ruletest
