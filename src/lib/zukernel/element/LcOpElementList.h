// LcOpElementList: the owner of one set of review elements, at most one per
// element class, indexed by class index. Copies are deep (each element made
// by its class and filled by CopyFrom). Two lists combine element by element
// (Overlay copies from the other list, SwapOver moves out of it) with one of
// the overlay operations.
#pragma once

#include <vector>

#include "element/LcOpElement.h"

class LcOpElementWriteContext;
class LcOpModelAction;

class LcOpElementList
{
public:
    // How an element present in both lists is combined.
    enum OverlayOp
    {
        eOVERLAY_REPLACE = 0,
        eOVERLAY_APPEND = 1,
        eOVERLAY_KEEP = 2,
        eOVERLAY_OVERLAY = 3,
        eOVERLAY_MERGE = 4
    };

    LcOpElementList() = default;
    LcOpElementList(const LcOpElementList &other);
    LcOpElementList &operator=(const LcOpElementList &other);
    ~LcOpElementList();

    // The number of slots, empty ones included.
    int GetNumSlots() const { return (int)m_elements.size(); }
    // None for an empty slot or an index outside the list.
    LcOpElement *GetElement(int index) const;
    LcOpElement *GetP(int index) const { return GetElement(index); }
    LcOpElement *operator[](int index) const { return GetElement(index); }

    void Swap(LcOpElementList &other) { m_elements.swap(other.m_elements); }
    // Deletes every element; the slots stay.
    void Clear();
    // Replaces the element at index by a fresh one of its class.
    void CreateElement(int index);
    // The element, made from its class when absent; none for an index that
    // names no class.
    LcOpElement *RequireElement(int index);
    void DeleteElement(int index);
    void SwapOver(LcOpElementList &other, OverlayOp op, const unsigned short *name);
    void Overlay(const LcOpElementList &other, OverlayOp op, const unsigned short *name);
    void SwapElement(LcOpElementList &other, int index);
    void CopyElement(const LcOpElementList &other, int index);
    void PreWriteSceneOrSet(LcOpElementWriteContext *context);
    void PostWriteSceneOrSet(LcOpElementWriteContext *context, LcOpPluginEnum::SaveStatus status);
    void UpdateModel(LcOpModelAction *action);
    int PrepareForAlternativeOverlay(const LcOpElementList &other);

private:
    void Grow(int count);
    // Combines q into this list's element e (both present).
    static void Combine(LcOpElement *e, LcOpElement *q, OverlayOp op, const unsigned short *name, int moving);

    std::vector<LcOpElement *> m_elements;
};
