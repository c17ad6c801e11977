/*
 * Applies one kind of model change to a list or a dictionary of paths. Both Apply overloads branch
 * on the stored type: validation puts each path of a list to PathValid, while a dictionary is
 * handed the action itself as validator, whose IsValid forwards there. Prewriting feeds the paths
 * to the map given at construction. A world-space action passes through both untouched, so its
 * transform has to be read through the getters.
 */
#include "action/LcOpModelAction.h"

#include "element/LcOpElementWriteContext.h"
#include "path/LcOaPathLinkMap.h"
#include "pathset/LcOaPathVoidPtrDict.h"

// The three pointers are kept but never deleted here, so they must outlive the action and its
// copies.
LcOpModelAction::LcOpModelAction(LcOaPathLinkMap *map, LcOpElementWriteContext *context, void *detail)
    : m_type(ePREWRITE), m_prewrite_map(map), m_prewrite_context(context), m_prewrite_detail(detail)
{}

// Any nonzero reverses is stored as 1, so -3 reads back as 1.
LcOpModelAction::LcOpModelAction(const LcLTransform3f &worldSpace, int reverses)
    : m_type(eUPDATE_WORLD_SPACE), m_world_space(worldSpace), m_world_space_reverses(reverses ? 1 : 0)
{}

LcOpModelAction::LcOpModelAction(Type type) : m_type(type) {}

// A copy gets its own dictionary object, or none if the other never made one, but shares the
// prewrite pointers.
LcOpModelAction::LcOpModelAction(const LcOpModelAction &other)
    : LcOaPathValidator(other), m_type(other.m_type),
      m_instance_dict(other.m_instance_dict ? std::make_unique<LcUVoidPtrDict>(*other.m_instance_dict)
                                            : nullptr),
      m_prewrite_map(other.m_prewrite_map), m_prewrite_context(other.m_prewrite_context),
      m_prewrite_detail(other.m_prewrite_detail), m_world_space(other.m_world_space),
      m_world_space_reverses(other.m_world_space_reverses)
{}

LcOpModelAction &LcOpModelAction::operator=(const LcOpModelAction &other)
{
    if (this == &other)
        return *this;
    LcOaPathValidator::operator=(other);
    m_type = other.m_type;
    m_instance_dict =
        other.m_instance_dict ? std::make_unique<LcUVoidPtrDict>(*other.m_instance_dict) : nullptr;
    m_prewrite_map = other.m_prewrite_map;
    m_prewrite_context = other.m_prewrite_context;
    m_prewrite_detail = other.m_prewrite_detail;
    m_world_space = other.m_world_space;
    m_world_space_reverses = other.m_world_space_reverses;
    return *this;
}

LcOpModelAction::~LcOpModelAction() = default;

LcUVoidPtrDict *LcOpModelAction::GetInstanceDict()
{
    if (!m_instance_dict)
        m_instance_dict = std::make_unique<LcUVoidPtrDict>();
    return m_instance_dict.get();
}

int LcOpModelAction::PathValid(const LcOaPathLink *)
{
    return 1;
}

void LcOpModelAction::Apply(LcUConstPtrVector<LcOaPathLink> *paths)
{
    if (!paths)
        return;
    if (m_type == eVALIDATE) {
        // One pass: paths are asked last to first, the kept ones packed
        // towards the end in their order, and the refused slots left at the
        // front dropped at once. Erasing each refused path where it stood
        // moved the tail every time, quadratic in a large selection.
        const LcOaPathLink **first = paths->Begin();
        const LcOaPathLink **kept = paths->End();
        // kept never falls below p, so no unread slot is overwritten. With A B C D and B refused,
        // D and C stay, A moves to slot 1, and slot 0 is erased.
        for (const LcOaPathLink **p = paths->End(); p != first;) {
            --p;
            if (PathValid(*p))
                *--kept = *p;
        }
        paths->Erase(first, kept);
    } else if (m_type == ePREWRITE) {
        if (m_prewrite_map)
            m_prewrite_map->AddPathLinks(*paths);
    }
}

void LcOpModelAction::Apply(LcOaPathVoidPtrDict *dict)
{
    if (!dict)
        return;
    if (m_type == eVALIDATE) {
        dict->Validate(this);
    } else if (m_type == ePREWRITE) {
        // Without a context the dictionary is given a null stream, but still the map.
        if (m_prewrite_map)
            dict->Prewrite(m_prewrite_context ? m_prewrite_context->GetStream() : nullptr, m_prewrite_map);
    }
}
