// LcOpOverrideDictElementT: what the per-item override elements (hyperlink
// and property overrides) have in common, written once. Class derives from
// LcOpOverrideDictElementT<Class, Value>, supplies the element class
// constants LcOpElementT asks for, and gets typed Find, the start and end of
// the class and its value protocol. Value writes and reads itself through
// WriteContents and ReadContents and is copied by its copy constructor.
#pragma once

#include "dictelem/LcOpPathDictElement.h"
#include "element/LcOpElementT.h"
#include "pathset/LcOaObjectProtocol.h"

template <class Class, class Value>
class LcOpOverrideDictElementT : public LcOpElementT<Class, LcOpPathDictElement>
{
    using ElementT = LcOpElementT<Class, LcOpPathDictElement>;

public:
    int Find(const LcOaPathLink *link, const Value **value) const
    {
        void *found = nullptr;
        int exists = LcOpPathDictElement::Find(link, &found);
        if (value)
            *value = static_cast<const Value *>(found);
        return exists;
    }
    int Find(const LcOaNode *node, const Value **value) const
    {
        void *found = nullptr;
        int exists = LcOpPathDictElement::Find(node, &found);
        if (value)
            *value = static_cast<const Value *>(found);
        return exists;
    }

    // Starts the path-dictionary element, registers the class and makes the
    // value protocol.
    static void Initialise()
    {
        if (ElementT::GetClass())
            return;
        LcOpPathDictElement::Initialise();
        s_protocol = new Protocol;
        ElementT::Initialise();
    }
    static void Terminate()
    {
        if (!ElementT::GetClass())
            return;
        ElementT::Terminate();
        delete s_protocol;
        s_protocol = nullptr;
        LcOpPathDictElement::Terminate();
    }
    static int IsInitialised() { return ElementT::GetClass() != nullptr; }

    // The value protocol of the class (null while it is not started).
    static const LcOaObjectProtocol *GetProtocol() { return s_protocol; }

protected:
    LcOpOverrideDictElementT() : ElementT(s_protocol) {}

private:
    class Protocol : public LcOaObjectProtocol
    {
    public:
        void FreeObject(void *value) const override { delete static_cast<Value *>(value); }
        void SaveObject(LcUWriteStream *stream, const void *value) const override
        {
            static_cast<const Value *>(value)->WriteContents(stream);
        }
        void *LoadObject(LcUReadStream *stream) const override
        {
            Value *value = new Value;
            value->ReadContents(stream);
            return value;
        }
        void *CopyObject(const void *value) const override
        {
            return value ? new Value(*static_cast<const Value *>(value)) : nullptr;
        }
    };

    static inline const Protocol *s_protocol = nullptr;
};
