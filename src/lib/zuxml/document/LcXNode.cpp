// LcXNode: one element of an XML document held in memory.

#include "document/LcXNode.h"

const std::string *LcXNode::FindAttribute(const std::string &name) const
{
    for (const auto &attribute : m_attributes)
        if (attribute.first == name)
            return &attribute.second;
    return nullptr;
}

int LcXNode::AddAttribute(const std::string &name, const std::string &value)
{
    if (FindAttribute(name) != nullptr)
        return 0;
    m_attributes.emplace_back(name, value);
    return 1;
}

LcXNode *LcXNode::AddChild(std::string name)
{
    m_children.push_back(std::make_unique<LcXNode>(std::move(name)));
    return m_children.back().get();
}
