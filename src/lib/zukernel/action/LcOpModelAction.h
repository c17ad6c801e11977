// LcOpModelAction: what the review elements are told when the scene model
// they refer to changes or is about to be written (LcOpElement::UpdateModel).
//
// Three kinds: validate (0) drops the paths a subclass's PathValid refuses;
// prewrite (1) collects every path into the path-link map of the write that
// follows; update world space (2) carries a transform for positions held in
// world space. The instance dictionary is the elements' own scratch space
// for one action, so that data shared by several holders is visited once.
#pragma once

#include <memory>

#include "container/LcUConstPtrVector.h"
#include "container/LcUVoidPtrDict.h"
#include "path/LcOaPathValidator.h"
#include "transform/LcLTransform3f.h"

class LcOaPathLink;
class LcOaPathLinkMap;
class LcOaPathVoidPtrDict;
class LcOpElementWriteContext;

class LcOpModelAction : public LcOaPathValidator
{
public:
    enum Type
    {
        eVALIDATE = 0,
        ePREWRITE = 1,
        eUPDATE_WORLD_SPACE = 2
    };

    // Prewrite: paths go into map, written later through context.
    LcOpModelAction(LcOaPathLinkMap *map, LcOpElementWriteContext *context, void *detail);
    // World space: positions are moved by worldSpace; reverses says it mirrors.
    LcOpModelAction(const LcLTransform3f &worldSpace, int reverses);
    LcOpModelAction(const LcOpModelAction &other);
    LcOpModelAction &operator=(const LcOpModelAction &other);
    ~LcOpModelAction() override;

    // 1: every path is valid. Validating subclasses decide otherwise.
    virtual int PathValid(const LcOaPathLink *link);
    int IsValid(const LcOaPathLink *link) override { return PathValid(link); }

    Type GetType() const { return m_type; }
    // Made on first use: most actions (one per item an undo record names)
    // never need it, and a dictionary's table costs far more than the rest.
    LcUVoidPtrDict *GetInstanceDict();
    LcOaPathLinkMap *PrewritePathLinkMap() const { return m_prewrite_map; }
    LcOpElementWriteContext *PrewritePathLinkContext() const { return m_prewrite_context; }
    void *PrewritePathLinkDetail() const { return m_prewrite_detail; }
    const LcLTransform3f &UpdateWorldSpace() const { return m_world_space; }
    int UpdateWorldSpaceReverses() const { return m_world_space_reverses; }

    // Validate: asks about the paths last to first and drops the refused
    // ones in one pass, keeping the order of the rest. Prewrite: enters
    // every path into the map. World space: nothing.
    void Apply(LcUConstPtrVector<LcOaPathLink> *paths);
    // Validate: the dictionary drops its refused paths. Prewrite: it enters
    // its paths into the map. World space: nothing.
    void Apply(LcOaPathVoidPtrDict *dict);

protected:
    explicit LcOpModelAction(Type type);
    void SetType(Type type) { m_type = type; }

private:
    Type m_type;
    std::unique_ptr<LcUVoidPtrDict> m_instance_dict;
    LcOaPathLinkMap *m_prewrite_map = nullptr;
    LcOpElementWriteContext *m_prewrite_context = nullptr;
    void *m_prewrite_detail = nullptr;
    LcLTransform3f m_world_space;
    int m_world_space_reverses = 0;
};
