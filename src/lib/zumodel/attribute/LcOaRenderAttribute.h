// LcOaRenderAttribute: the base of attributes that change what is drawn
// (transform, material, semantic priority). A dynamic one keeps the list of
// the nodes that hold it, so that a change reaches every one of them; a
// render attribute that is not dynamic is shared without back-references.
#pragma once

#include <vector>

#include "attribute/LcOaAttribute.h"

class LcOaRenderAttribute : public LcOaAttribute
{
public:
    ~LcOaRenderAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // Passes the flags to every owner's Notify, in list order.
    void Notify(unsigned int flags) override;

    int IsDynamicRenderAttribute() const override { return m_owners != nullptr; }
    int IsDynamic() const { return m_owners != nullptr; }
    // Non-zero makes an empty owners list if there is none; zero forgets it.
    void SetDynamic(int dynamic);
    int IsModified() const { return (m_flags & eLOCAL_MODIFIED_MASK) != 0; }
    unsigned GetLocalModified() const { return m_flags & eLOCAL_MODIFIED_MASK; }
    // The attribute changed: its local modified flags become its modify flag
    // and its owners are told.
    void SetModified();
    void AddOwner(LcOaSceneBase *owner) override;
    // Removes the first entry equal to owner.
    void RemoveOwner(LcOaSceneBase *owner) override;
    int GetNumOwners() const { return m_owners ? (int)m_owners->size() : 0; }
    LcOaSceneBase *GetOwner(int i) const { return (*m_owners)[(size_t)i]; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    // The local modified flags start as the class's modify flag.
    explicit LcOaRenderAttribute(unsigned modifyFlag);
    int MakeDynamicOnRead() override
    {
        SetDynamic(1);
        return 1;
    }

private:
    std::vector<LcOaSceneBase *> *m_owners = nullptr;
};
