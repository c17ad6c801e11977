#pragma once
// ZurenderInternalRulePlugin: the common base of the module's material
// rules. A rule derives a material name from each model item it reaches and
// assigns the module's material of that name to the item through the
// Vistrel element's undoable mapping edit, which assigns nothing for a name
// no material has. One application is one kernel edit, so one undo step.
//
// Option bits of ApplyRule:
//   1  assign to the item's node (every instance shares it) instead of
//      to the item's path;
//   2  leave items that already carry an exact assignment of that kind;
//   4  restrict the rule to the current selection.
#include "container/LcUConstPtrVector.h"
#include "rule/LcOpVistrelRulePlugin.h"

#include <unordered_set>

class LcOaBasePath;
class LcOaNode;
class LcOaPathLink;
class LcOpSelection;
class LcOwVistrelElement;

class ZurenderInternalRulePlugin : public LcOpVistrelRulePlugin
{
public:
    enum ApplyBits : int
    {
        eAPPLY_TO_NODE = 0x1,
        eAPPLY_KEEP_ASSIGNED = 0x2,
        eAPPLY_SELECTION = 0x4
    };

    explicit ZurenderInternalRulePlugin(const char *name);

    // Begins one edit, walks the selection's items (bit 4) or the whole
    // model, parents before children, and ends the edit.
    void ApplyRule(LcOpRule *rule, LcOpState *state, int bits) override;
    // Every parameter of the parameterless rules: none.
    ParamDef GetParamDef(LcOpState *state, LcOpRule *rule, int index) override;
    // Emptied (the values deleted); the parameterless rules offer none.
    void GetParamValues(LcOpState *state, LcOpRule *rule, int index,
                        LcUOwnPtrVector<LcOaData> *values) override;

protected:
    virtual void BeginApply(LcOpRule *rule, LcOpState *state, int bits);
    virtual void EndApply(LcOpRule *rule, LcOpState *state, int bits);
    // One item: the path ends at node; name is what the caller passed down
    // (may be null). Nothing here.
    virtual void ApplyToItem(LcOaNode *node, LcOaBasePath *path, int bits, const char *name);

    // The items a walk is restricted to: a path is inside when its link or
    // one of the link's parents is an item of the selection. Looked up by
    // link, so a walk stays linear in the items however many are selected.
    class Restriction
    {
    public:
        explicit Restriction(const LcOpSelection &selection);
        bool Contains(const LcOaBasePath *path) const;

    private:
        std::unordered_set<const LcOaPathLink *> m_links;
    };

    // Walks node and everything below it, depth first, a parent before its
    // children; with restrict, only paths at or under one of its items are
    // visited.
    void WalkNode(LcOaNode *node, LcOaBasePath *path, int bits, const Restriction *restrict,
                  const char *name);
    // Walks from each link of links (their full paths), in order.
    void WalkLinks(const LcUConstPtrVector<LcOaPathLink> &links, int bits, const Restriction *restrict,
                   const char *name);
    // Assigns the module's material of the wide name to the path's item
    // (bit 1: to its node).
    void AssignWide(LcOaBasePath *path, int bits, const unsigned short *name);
    // The same with a multi-byte name.
    void Assign(LcOaBasePath *path, int bits, const char *name);

    LcOpState *GetState() const { return m_state; }
    void SetState(LcOpState *state) { m_state = state; }
    // The text of the module's string id into out.
    static void CopyResourceString(int id, LcUWideStringBuffer *out);

private:
    void VisitNode(LcOaNode *node, LcOaBasePath *path, int bits, const char *name);

    LcOpState *m_state = nullptr;
};
