// LcOpPathDictElementDelta: one change of a path-dictionary element: add,
// remove or replace the value of one item, keyed by an instance (path link)
// or by a node. Applied to its element it becomes the change back: an add
// turns into a remove, a remove into an add of the removed value, a replace
// keeps the value it replaced. The delta owns the value it holds and frees
// it through the element's value protocol.
#pragma once

#include "element/LcOpDelta.h"

class LcOaNode;
class LcOaObjectProtocol;
class LcOaPathLink;

class LcOpPathDictElementDelta : public LcOpDelta
{
public:
    enum Kind
    {
        eNOTHING = 0,
        eADD_PATH = 1,
        eADD_NODE = 2,
        eREMOVE_PATH = 3,
        eREMOVE_NODE = 4,
        eREPLACE_PATH = 5,
        eREPLACE_NODE = 6
    };

    explicit LcOpPathDictElementDelta(const LcOaObjectProtocol *protocol) : m_protocol(protocol) {}
    ~LcOpPathDictElementDelta() override;
    LcOpPathDictElementDelta(const LcOpPathDictElementDelta &) = delete;
    LcOpPathDictElementDelta &operator=(const LcOpPathDictElementDelta &) = delete;

    // A prewrite enters the key into the action's path link map.
    void UpdateModel(LcOpModelAction *action) override;
    // Kind (Enum), the key through the stream's path link map, the value
    // through the protocol for the kinds that carry one.
    void WriteContents(LcOpElementWriteContext *context) const override;
    // A kind outside 0 to 6 reads as nothing; a key that is not found again
    // leaves the delta without key, which applies as nothing.
    void ReadContents(LcOpElementReadContext *context) override;

    Kind GetKind() const { return m_kind; }
    void SetKind(Kind kind) { m_kind = kind; }
    const LcOaPathLink *GetPath() const
    {
        return IsNodeKind() ? nullptr : static_cast<const LcOaPathLink *>(m_key);
    }
    const LcOaNode *GetNode() const { return IsNodeKind() ? static_cast<const LcOaNode *>(m_key) : nullptr; }
    const void *GetKey() const { return m_key; }
    void SetKey(const void *key) { m_key = key; }
    void *GetValue() const { return m_value; }
    // Frees a value held before.
    void SetValue(void *value);
    // Hands the value over without freeing it.
    void *TakeValue();
    int IsNodeKind() const
    {
        return m_kind == eADD_NODE || m_kind == eREMOVE_NODE || m_kind == eREPLACE_NODE;
    }

private:
    const LcOaObjectProtocol *m_protocol;
    Kind m_kind = eNOTHING;
    const void *m_key = nullptr;
    void *m_value = nullptr;
};
