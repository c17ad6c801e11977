// The dictionary of one explicit conversion.
#include "object/LcOaExplicitDict.h"

#include "object/LcOaSceneBase.h"

// Maps each object to its explicit copy and owns one reference on both sides of an entry. Enter
// takes the pair, the destructor gives it back, and Find lends the copy without adding a
// reference.
LcOaExplicitDict::~LcOaExplicitDict()
{
    std::unordered_map<const LcOaSceneBase *, LcOaSceneBase *> conversions;
    conversions.swap(m_conversions);
    for (auto &entry : conversions) {
        const_cast<LcOaSceneBase *>(entry.first)->Unref();
        entry.second->Unref();
    }
}

void LcOaExplicitDict::Enter(LcOaSceneBase *object, LcOaSceneBase *explicitForm)
{
    if (!object || !explicitForm)
        return;
    object->Ref();
    explicitForm->Ref();
    auto inserted = m_conversions.emplace(object, explicitForm);
    if (!inserted.second) {
        // A second entry for the object replaces the first.
        LcOaSceneBase *old = inserted.first->second;
        inserted.first->second = explicitForm;
        // The map kept its first key and that key's reference, so the one just taken is surplus.
        object->Unref();
        old->Unref();
    }
}

LcOaSceneBase *LcOaExplicitDict::Find(const LcOaSceneBase *object) const
{
    auto it = m_conversions.find(object);
    return it == m_conversions.end() ? nullptr : it->second;
}
