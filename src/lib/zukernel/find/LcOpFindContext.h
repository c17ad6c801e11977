// LcOpFindContext: the scratch state of find conditions tested one after
// another on one thread: the review state, the flags of the condition under
// test, the item under test with its categories, and buffers for values and
// case-folded texts.
//
// The item's categories and properties come from a property node
// (LcOpPropertyNode), so they are those the property views show: the item
// itself (category 0, "LcOaNode"), the node's attributes, and the
// categories property plug-ins add; lengths of a model whose units differ
// from the root's are answered in the root's units.
//
// A search builds one context and points it at every path it tests, so
// nothing is allocated per path for the common tests: pseudo-properties
// (the item's and a category's user name, the item's class names) are
// answered as texts without making properties, a property attribute that
// no plug-in treats is read where the model keeps its list, and the
// buffers keep their room from one path to the next.
#pragma once

#include <string>

#include "property/LcOaPropertyVector.h"
#include "property/LcOpPropertyNode.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

class LcOaAttribute;
class LcOaName;
class LcOaNameDict;
class LcOaNode;
class LcOaPathLink;
class LcOpState;

class LcOpFindContext
{
public:
    // A value found on an item: a value of the model, or a text (the
    // pseudo-properties), which counts as a wide string.
    struct Found
    {
        const LcOaData *m_data = nullptr;
        const unsigned short *m_text = nullptr;

        int IsFound() const { return m_data || m_text; }
        LcOaData::Type GetType() const { return m_data ? m_data->GetType() : LcOaData::eTYPE_WIDE_STRING; }
        const unsigned short *GetWideString() const { return m_data ? m_data->GetWideString() : m_text; }
        // The value as a model value.
        void CopyTo(LcOaData *out) const;
    };

    explicit LcOpFindContext(LcOpState *state);
    LcOpFindContext(const LcOpFindContext &other);
    LcOpFindContext &operator=(const LcOpFindContext &other);
    ~LcOpFindContext();

    LcOpState *GetState() const { return m_state; }
    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags) { m_flags = flags; }
    // The state's name dictionary, null without a state.
    LcOaNameDict *GetNameDict() const;

    // Points the context at the item at the end of path (null: no item).
    void SetPath(const LcOaPathLink *path);
    const LcOaPathLink *GetPath() const { return m_path; }
    // Makes the next SetPath read the item afresh even for the same path
    // (a search starts with it: the model may have changed since the last).
    void ForgetPath() { m_path_set = 0; }
    LcOaNode *GetTail() const { return m_tail; }

    // Whether category names the item category (null does).
    int IsItemCategory(const LcOaName *category) const;
    // The item's pseudo-property that property names by its internal name:
    // "LcOaSceneBaseUserName" (only when the item has a user name),
    // "LcOaSceneBaseClassName" and "LcOaSceneBaseClassUserName".
    Found FindItemPseudoProp(const LcOaName *property);
    // The index of the category on the current item, -1 when absent: by
    // internal name (condition flag 0x01), by user name (0x02), else by
    // name object. Null is the item category.
    int FindAttrib(const LcOaName *category);
    // The first property of category index whose names agree with
    // property: internal names unless flag 0x08, user names unless flag
    // 0x04. A category offers its own user name as "LcOaSceneBaseUserName"
    // first.
    Found FindProp(int index, const LcOaName *property);

    // The number of categories of the current item (0 without an item).
    int GetNumAttribs();
    // The name object of category index, null out of range.
    const LcOaName *GetAttribClassNameEx(int index);
    // The property list of category index (with a category's own name as
    // "LcOaSceneBaseUserName" in front), for a walk over many paths: the
    // list the property node makes for this path, or, for an attribute read
    // directly, its own list only when firstVisit says the walk meets the
    // node for the first time (another instance lists the same); null when
    // there is nothing to read.
    const LcOaPropertyVector *GetAttribPropsForWalk(int index, int firstVisit);
    // The property node, pointed at the current path.
    LcOpPropertyNode *GetPropertyNode() { return &m_node; }

    // Whether a name matches property by the property flags of the
    // condition under test.
    int MatchProp(const LcOaName *name, const LcOaName *property) const;
    // Whether the internal name of property is that text.
    static int MatchInternal(const LcOaName *property, const char *internal);

    // Scratch texts for the case-insensitive tests.
    std::u16string *GetScratchText(int which) { return which ? &m_text_b : &m_text_a; }

private:
    const LcOaName *ItemCategory();
    const LcOaAttribute *GetAttribute(int index) const;

    LcOpState *m_state = nullptr;
    unsigned m_flags = 0;
    const LcOaPathLink *m_path = nullptr;
    int m_path_set = 0;
    LcOaNode *m_tail = nullptr;
    int m_num_attribs = 0;
    LcOpPropertyNode m_node;
    LcOaName *m_item_category = nullptr;
    LcUWideStringBuffer m_wide;
    LcOaPropertyVector m_props;
    LcOaData m_scratch;
    std::u16string m_text_a;
    std::u16string m_text_b;
};
