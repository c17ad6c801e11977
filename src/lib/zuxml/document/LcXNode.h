#pragma once
// LcXNode: one element of an XML document held in memory.
//
// The writer builds a tree of these from the descriptions and serialises it
// at the end, so that values can be placed as attributes whatever the order
// of the bindings; the reader parses a document into the same tree and walks
// it as the descriptions ask. Names, attribute values and text are UTF-8.
//
// Attributes are found by name through a hash index once an element has more
// than a few, so that reading an element with many thousand attributes, or
// binding each of them, stays linear.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class LcXNode
{
public:
    explicit LcXNode(std::string name) : m_name(std::move(name)) {}

    const std::string &GetName() const { return m_name; }

    // The value of the attribute `name`, or null when the element has none.
    const std::string *FindAttribute(const std::string &name) const;
    // Appends an attribute; 0 when the element already has one of that name.
    int AddAttribute(const std::string &name, const std::string &value);
    const std::vector<std::pair<std::string, std::string>> &GetAttributes() const { return m_attributes; }

    std::string &EditText() { return m_text; }
    const std::string &GetText() const { return m_text; }

    LcXNode *AddChild(std::string name);
    int GetNumChildren() const { return static_cast<int>(m_children.size()); }
    LcXNode *GetChild(int i) const { return m_children[static_cast<size_t>(i)].get(); }

    // Set once a description has matched the element, so that a second
    // element of the same name is found by the next look-up.
    int IsUsed() const { return m_used; }
    void SetUsed() { m_used = 1; }

private:
    // Below this many attributes a linear search is cheaper than an index.
    static constexpr size_t kIndexedAttributes = 16;

    std::string m_name;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    // Position in m_attributes by name; empty until there are kIndexedAttributes.
    std::unordered_map<std::string, size_t> m_attribute_index;
    std::string m_text;
    std::vector<std::unique_ptr<LcXNode>> m_children;
    int m_used = 0;
};
