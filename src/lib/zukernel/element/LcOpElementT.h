// LcOpElementT: the static members that every element class has, written
// once. A class derives from LcOpElementT<Class, Base> and supplies
//     static constexpr const char *kClassName = "...";
//     static const unsigned short *ClassUserName();   (may answer none)
//     static constexpr unsigned kClassFlags = ...;
//     static constexpr LcOpPluginEnum::Part kClassPart = ...;
//     static constexpr LcOpPluginEnum::LockType kClassLockType = ...;
// and gets m_class_data, Initialise, Terminate, GetClass, GetClassIndex,
// GetClassNameA, GetClassUserName, GetClassFlags, Create, Clone,
// GetTypeData, Get, Require, Edit and Delete.
#pragma once

#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "element/LcOpElementList.h"
#include "state/LcOpState.h"

template <class Class, class Base = LcOpElement>
class LcOpElementT : public Base
{
public:
    static inline LcOpElementClass *m_class_data = nullptr;

    static void Initialise()
    {
        if (!m_class_data)
            m_class_data =
                LcOpElement::RegisterElement(Class::kClassName, Class::ClassUserName(), Class::kClassFlags,
                                             &Create, Class::kClassPart, Class::kClassLockType);
    }
    static void Terminate()
    {
        if (m_class_data)
            LcOpElement::UnregisterElement(m_class_data);
        m_class_data = nullptr;
    }
    static const LcOpElementClass *GetClass() { return m_class_data; }
    static int GetClassIndex() { return m_class_data ? m_class_data->GetIndex() : -1; }
    static const char *GetClassNameA() { return m_class_data ? m_class_data->GetName() : nullptr; }
    static const unsigned short *GetClassUserName()
    {
        return m_class_data ? m_class_data->GetUserNameA() : nullptr;
    }
    static unsigned GetClassFlags() { return m_class_data ? m_class_data->GetFlags() : 0; }
    static LcOpElement *Create() { return new Class(); }

    const LcOpElementClass *GetTypeData() const override { return m_class_data; }
    LcOpElement *Clone() const override { return new Class(); }

    static const Class *Get(const LcOpElementList &list)
    {
        return static_cast<const Class *>(list.GetElement(GetClassIndex()));
    }
    static Class *Get(LcOpElementList &list)
    {
        return static_cast<Class *>(list.GetElement(GetClassIndex()));
    }
    static Class *Require(LcOpElementList &list)
    {
        return static_cast<Class *>(list.RequireElement(GetClassIndex()));
    }
    static const Class *Get(const LcOpState *state)
    {
        return state ? static_cast<const Class *>(state->GetElement(GetClassIndex())) : nullptr;
    }
    static Class *Edit(LcOpState *state, LcOpLock *lock)
    {
        return state ? static_cast<Class *>(state->EditElement(GetClassIndex(), lock)) : nullptr;
    }
    static int Delete(LcOpState *state, LcOpLock *lock)
    {
        return state ? state->DeleteElement(GetClassIndex(), lock) : 0;
    }

protected:
    using Base::Base;
};
