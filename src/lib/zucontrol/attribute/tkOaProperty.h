// Properties by automation: one property (tkOaProperty), a standalone
// property vector a script holds (tkOaPropertyVec) and the one-based
// collection of the properties of a vector (tkOaPropertyColl).
//
// A property's value travels as a VARIANT (VariantToData, DataToVariant); a
// value that does not convert answers 508 and the property keeps the value
// it had. Renaming a property (`name`, `UserName`) gives that property a
// name object of its own: names are interned and shared by other
// properties and by the state's dictionary, which must not change with it.
//
// A property or vector wrapper made by the object factory or by Copy owns
// its kernel object. Wrappers a collection hands out do not: when a
// collection's Clear deletes the vector's properties, or an owning vector
// wrapper deletes its vector, every wrapper of those properties is
// detached first and answers 513, and the collections over that vector
// become empty, so nothing is left pointing at freed memory.
#pragma once

#include "ItkOaProperty.h"
#include "ItkOaPropertyColl.h"
#include "ItkOaPropertyVec.h"
#include "attribute/tkKeptColl.h"
#include "property/LcOaPropertyVector.h"
#include "wrapper/tkWrapper.h"

class LcOaBase;

class tkOaProperty : public tkWrapper<tkOaProperty, ItkOaProperty, LcOaProperty>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaProperty";
    static constexpr const char *kKernelType = "LcOaProperty";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOaPropertyTable; }

    tkOaProperty() : tkWrapper(Table()) {}

    // A new property with an empty name of its own and no value, owned by a
    // new wrapper under `permanent`; null when either cannot be made.
    static LcOaProperty *NewProperty();

    HRESULT put_value(VARIANT value) override;
    HRESULT get_value(VARIANT *result) override;
    HRESULT put_name(BSTR value) override;
    HRESULT get_name(BSTR *result) override;
    HRESULT put_UserName(BSTR value) override;
    HRESULT get_UserName(BSTR *result) override;
    // A new owned property under the permanent lock, sharing the name.
    HRESULT Copy(VARIANT *result) override;
};

class tkOaPropertyVec : public tkWrapper<tkOaPropertyVec, ItkOaPropertyVec, LcOaPropertyVector>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaPropertyVec";
    static constexpr const char *kKernelType = "LcOaPropertyVector";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkOaPropertyVecTable; }

    tkOaPropertyVec() : tkWrapper(Table()) {}

    // Detaches the wrappers of the vector's properties and empties the
    // collections over it before the vector goes.
    static void DeleteOwned(LcOaPropertyVector *vector);

    HRESULT Properties(IDispatch **result) override;
};

class tkOaPropertyColl : public tkKeptColl<tkOaPropertyColl, ItkOaPropertyColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkOaPropertyCollTable; }

    tkOaPropertyColl() = default;

    // Shows `vector` under `lock`. `keep`, when given, is the kernel object
    // that holds the vector (a property attribute): the collection holds a
    // count on it, so the vector lives as long as the collection does.
    HRESULT Show(LcOaPropertyVector *vector, const LcOcomLockRef &lock, LcOaBase *keep);

    // `vector` is about to be deleted: every wrapper of its properties is
    // detached and every collection over it becomes empty.
    static void VectorGone(LcOaPropertyVector *vector);
    // Detaches every wrapper of the vector's properties.
    static void DetachProperties(LcOaPropertyVector *vector);

    HRESULT Sort() override;

protected:
    HRESULT FillItems() override;
    HRESULT ClearItems() override;
    HRESULT InsertItem(std::int32_t position, IUnknown *object) override;
    HRESULT AddItem(IUnknown *object) override;

private:
    LcOaPropertyVector *Vector() const;
};
