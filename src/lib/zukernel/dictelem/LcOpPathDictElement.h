// LcOpPathDictElement: the common base of review elements that attach a
// value to single items of the model (hyperlink overrides, property
// overrides and the like): a dictionary keyed by instance (path link) or by
// node, whose values are opaque objects that a subclass's value protocol
// deletes, writes, reads and copies. Every change is a small delta (add,
// remove or replace one entry), so it is locked, notified, recorded for undo
// and undone by the element framework.
#pragma once

#include "element/LcOpDeltaElement.h"
#include "pathset/LcOaPathVoidPtrDict.h"

class LcOaNode;
class LcOaObjectProtocol;
class LcOaPathLink;
class LcUComponent;

class LcOpPathDictElement : public LcOpDeltaElement
{
public:
    // Bytes a write is estimated to take per entry.
    static constexpr unsigned kEstimatedEntrySize = 32;
    // Documents before this version store the dictionary through a path map.
    static constexpr int kDictFormVersion = 34;
    // Redundant bits of the old form's path map in an undo record.
    static constexpr unsigned kUndoRedundantBits = 64;

    explicit LcOpPathDictElement(const LcOaObjectProtocol *protocol);
    ~LcOpPathDictElement() override;

    const LcOaPathVoidPtrDict &GetDict() const { return m_dict; }
    LcOaPathVoidPtrDict &EditDict() { return m_dict; }
    int Find(const LcOaPathLink *link, void **value) const { return m_dict.Find(link, value); }
    int Find(const LcOaNode *node, void **value) const { return m_dict.Find(node, value); }

    // Makes the entries those of other (of the same class), each value a
    // copy made by the protocol, and clears the pending deltas. Copied in
    // memory rather than through a stream: a stream copy would need the
    // keys' link map written and read back, and the keys stay the same
    // items of the same model.
    void CopyFrom(const LcOpElement *other) override;
    // Moves every entry of other (of the same class) into this dictionary;
    // an equal key takes other's value. other ends empty.
    void AppendContents(LcOpElement *other, const unsigned short *name) override;
    unsigned EstimateWriteSize(LcOpElementWriteContext *context, void *detail) const override;
    LcOpDelta *CreateDelta() override;
    // Validation drops entries of items gone; a prewrite enters every key.
    void UpdateValue(LcOpModelAction *action) override;
    void WriteValue(LcOpElementWriteContext *context, void *detail) const override;
    void ReadValue(LcOpElementReadContext *context, void *detail) override;
    LcOpDelta *ApplyDelta(LcOpDelta *delta) override;

    // Component "LcOpPathDictElement".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

protected:
    // Adds or replaces the entry of key in the element of the class, taking
    // the value (freed through the class's protocol when no element could
    // take it); 1 when done.
    static int DeltaAddEntry(LcOpState *state, int classIndex, const LcOaPathLink *key, void *value);
    static int DeltaAddEntry(LcOpState *state, int classIndex, const LcOaNode *key, void *value);
    // Removes the entry of key; 0 without an element or when refused.
    static int DeltaRemoveEntry(LcOpState *state, int classIndex, const LcOaPathLink *key);
    static int DeltaRemoveEntry(LcOpState *state, int classIndex, const LcOaNode *key);

private:
    static int AddEntry(LcOpState *state, int classIndex, const void *key, int isNode, void *value);
    static int RemoveEntry(LcOpState *state, int classIndex, const void *key, int isNode);

    LcOaPathVoidPtrDict m_dict;
};
