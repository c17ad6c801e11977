// LcXNode: one element of an XML document held in memory.

#include "document/LcXNode.h"

// Keeps attributes in arrival order and finds them by a scan or, once AddAttribute has built the
// index, by hash. A non-empty index alone answers the look-up, so vector and index must grow
// together.
const std::string *LcXNode::FindAttribute(const std::string &name) const
{
    if (!m_attribute_index.empty()) {
        auto found = m_attribute_index.find(name);
        return found == m_attribute_index.end() ? nullptr : &m_attributes[found->second].second;
    }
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
    if (!m_attribute_index.empty()) {
        m_attribute_index.emplace(name, m_attributes.size() - 1);
    } else if (m_attributes.size() == kIndexedAttributes) {
        // The sixteenth attribute enters all sixteen, positions 0 to 15; later ones are added
        // singly.
        for (size_t i = 0; i < m_attributes.size(); ++i)
            m_attribute_index.emplace(m_attributes[i].first, i);
    }
    return 1;
}

LcXNode *LcXNode::AddChild(std::string name)
{
    // Each node has its own allocation, so the returned pointer survives growth of m_children.
    m_children.push_back(std::make_unique<LcXNode>(std::move(name)));
    return m_children.back().get();
}
