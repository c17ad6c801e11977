// LcOcomAttributeRef: what an attribute wrapper holds instead of the
// attribute itself. The scene may page a node's attributes out and back in,
// so an attribute's address is not stable: a node-bound reference names the
// attribute by its node and its index in the node's list and resolves it
// anew on every use. A standalone reference holds an attribute that belongs
// to no node yet (one count) until a node's attributes take it over.
//
// Every node-bound reference is listed with its node. When attributes are
// removed through automation the references follow: those after a removed
// attribute move down with it, and the reference of a removed attribute is
// gone, so a wrapper kept from before answers 513 instead of reaching
// whatever attribute now stands at its old index. Resolving also checks the
// index against the node's list and the attribute against the kind the
// wrapper was made for, so a change made elsewhere never makes a wrapper
// read an attribute of another class.
#pragma once

class LcOaAttribute;
class LcOaNode;

class LcOcomAttributeRef
{
public:
    // Node-bound: the attribute at `index` of `node`, of class type
    // `classType` (or one derived from it).
    LcOcomAttributeRef(LcOaNode *node, int index, int classType, bool adoptable);
    // Standalone: takes one count on `held`.
    LcOcomAttributeRef(LcOaAttribute *held, int classType, bool adoptable);
    virtual ~LcOcomAttributeRef();
    LcOcomAttributeRef(const LcOcomAttributeRef &) = delete;
    LcOcomAttributeRef &operator=(const LcOcomAttributeRef &) = delete;

    // The attribute now; null when the node's list has none of this kind at
    // the index. Raises 513 when the attribute was removed through
    // automation.
    LcOaAttribute *Resolve() const;

    bool IsStandalone() const { return m_held != nullptr; }
    // Whether a node's attribute collection may take the attribute over.
    bool IsAdoptable() const { return m_adoptable; }
    LcOaNode *GetNode() const { return m_node; }
    int GetIndex() const { return m_index; }
    bool IsGone() const { return m_gone; }

    // A node takes the held attribute over: the caller receives the count
    // the reference held, and the reference names the node's attribute at
    // `index` from now on.
    LcOaAttribute *BindToNode(LcOaNode *node, int index);

    // The attribute at `index` of `node` was removed: its references are
    // gone and those after it move down by one.
    static void AttributeRemoved(const LcOaNode *node, int index);
    // Every attribute of `node` was removed.
    static void AttributesCleared(const LcOaNode *node);

private:
    void Register();
    void Unregister();

    LcOaAttribute *m_held = nullptr;
    LcOaNode *m_node = nullptr;
    int m_index = -1;
    int m_class_type;
    bool m_adoptable;
    bool m_gone = false;
};
