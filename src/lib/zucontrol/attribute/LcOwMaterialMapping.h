// LcOwMaterialMapping: one assignment of a material of the materials
// element: the material and either the path link (one instance of an item)
// or the node (every instance of it); the other of the two is null. The
// material is not owned. Equality compares all three.
#pragma once

class LcOaNode;
class LcOaPathLink;
// A material of the element's dictionary; only the element reads it.
class LcOwMaterial;

class LcOwMaterialMapping
{
public:
    LcOwMaterialMapping() = default;
    LcOwMaterialMapping(LcOwMaterial *material, const LcOaPathLink *path) : m_material(material), m_link(path)
    {}
    LcOwMaterialMapping(LcOwMaterial *material, const LcOaNode *node) : m_material(material), m_node(node) {}
    LcOwMaterialMapping(LcOwMaterial *material, const LcOaPathLink *path, const LcOaNode *node)
        : m_material(material), m_link(path), m_node(node)
    {}

    int IsSingleInstance() const { return m_link != nullptr; }
    int IsAllInstances() const { return m_node != nullptr; }
    LcOwMaterial *GetMaterial() const { return m_material; }
    const LcOaPathLink *GetPath() const { return m_link; }
    const LcOaNode *GetNode() const { return m_node; }

    bool operator==(const LcOwMaterialMapping &other) const
    {
        return m_material == other.m_material && m_link == other.m_link && m_node == other.m_node;
    }
    bool operator!=(const LcOwMaterialMapping &other) const { return !(*this == other); }

    LcOwMaterial *m_material = nullptr;
    const LcOaPathLink *m_link = nullptr;
    const LcOaNode *m_node = nullptr;
};
