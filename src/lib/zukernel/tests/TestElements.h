// Element classes of the tests: small elements of every kind the registry
// knows (a parts-locked view setting, an element-locked counter, a shadow
// class that makes serialised copies, a delta element over a list of
// numbers), registered for the whole test run by TestSetup.cpp through
// TestElementClassesInitialise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "element/LcOpDelta.h"
#include "element/LcOpDeltaElement.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementSerializedCopy.h"
#include "element/LcOpElementT.h"
#include "element/LcOpElementWriteContext.h"
#include "record/LcOpElementRecord.h"
#include "standard/LcOpStandardElements.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "watcher/LcOpStateWatcher.h"

// A view setting: a number and a text, parts-locked on a part that no
// class of the kernel shadows (two classes on one part would leave the part
// to whichever was registered last, so the kernel's own classes must keep
// theirs however the components happen to start).
class TestViewElement : public LcOpElementT<TestViewElement>
{
public:
    static constexpr const char *kClassName = "TestViewElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x2333;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_30;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_PARTS;

    void WriteContents(LcOpElementWriteContext *context, void *) const override
    {
        LcUWriteStream *s = context->GetStream();
        s->WriteFloat(m_value);
        s->WriteString(m_text.c_str());
    }
    void ReadContents(LcOpElementReadContext *context, void *) override
    {
        LcUReadStream *s = context->GetStream();
        m_value = s->ReadFloat();
        LcUStringBuffer text;
        s->ReadString(&text);
        m_text = text.GetString() ? text.GetString() : "";
    }
    void AppendContents(LcOpElement *other, const unsigned short *) override
    {
        m_text += static_cast<TestViewElement *>(other)->m_text;
    }

    double m_value = 0.0;
    std::string m_text;
};

// A counter without a part, locked as an element (lock type 3).
class TestCounterElement : public LcOpElementT<TestCounterElement>
{
public:
    static constexpr const char *kClassName = "TestCounterElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x111;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    void WriteContents(LcOpElementWriteContext *context, void *) const override
    {
        context->GetStream()->WriteNat64(m_count);
    }
    void ReadContents(LcOpElementReadContext *context, void *) override
    {
        m_count = context->GetStream()->ReadNat64();
    }

    std::uint64_t m_count = 1;
};

// The stream form of a blob: Int32 length, then the bytes.
inline void WriteBlob(LcUWriteStream *s, const std::vector<unsigned char> &bytes)
{
    s->WriteInt32((int)bytes.size());
    s->WriteNat8Array(bytes.data(), (long)bytes.size());
}

inline void ReadBlob(LcUReadStream *s, std::vector<unsigned char> *bytes)
{
    int n = s->ReadInt32();
    bytes->clear();
    if (n < 0 || n > (1 << 24)) {
        s->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    std::vector<unsigned char> read((size_t)n);
    if (s->ReadNat8Array(read.data(), n))
        bytes->swap(read);
}

// The copy of a shadow element: the captured blob, in the element's own
// stream form (undo records write the copy and read the element).
class TestShadowCopy : public LcOpElementCopy
{
public:
    explicit TestShadowCopy(const LcOpElementClass *c) : LcOpElementCopy(c) {}
    void WriteContents(LcOpElementWriteContext *context) const override
    {
        WriteBlob(context->GetStream(), m_bytes);
    }
    void ReadContents(LcOpElementReadContext *context) override { ReadBlob(context->GetStream(), &m_bytes); }

    std::vector<unsigned char> m_bytes;
};

// A shadow of scene data on the node overrides part, locked as parts, that
// makes copies; its bytes are a blob of any length.
class TestShadowElement : public LcOpElementT<TestShadowElement>
{
public:
    static constexpr const char *kClassName = "TestShadowElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x14111;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NODE_OVERRIDES;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_PARTS;

    void WriteContents(LcOpElementWriteContext *context, void *) const override
    {
        WriteBlob(context->GetStream(), m_bytes);
    }
    void ReadContents(LcOpElementReadContext *context, void *) override
    {
        ReadBlob(context->GetStream(), &m_bytes);
    }
    LcOpElementCopy *CreateCopy() const override { return new TestShadowCopy(GetClass()); }
    int Capture(LcOpElementCopy *copy, const LcOaPartition *) const override
    {
        static_cast<TestShadowCopy *>(copy)->m_bytes = m_bytes;
        return 1;
    }
    int Apply(const LcOpElementCopy *copy, LcOaPartition *) override
    {
        m_bytes = static_cast<const TestShadowCopy *>(copy)->m_bytes;
        return 1;
    }

    std::vector<unsigned char> m_bytes;
};

// An element whose copies are serialised element streams.
class TestSerialElement : public LcOpElementT<TestSerialElement>
{
public:
    static constexpr const char *kClassName = "TestSerialElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x10111;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    void WriteContents(LcOpElementWriteContext *context, void *) const override
    {
        WriteBlob(context->GetStream(), m_bytes);
    }
    void ReadContents(LcOpElementReadContext *context, void *) override
    {
        ReadBlob(context->GetStream(), &m_bytes);
    }
    LcOpElementCopy *CreateCopy() const override { return new LcOpElementSerializedCopy(GetClass()); }
    int Capture(LcOpElementCopy *copy, const LcOaPartition *partition) const override
    {
        static_cast<LcOpElementSerializedCopy *>(copy)->Capture(partition, this);
        return 1;
    }
    int Apply(const LcOpElementCopy *copy, LcOaPartition *partition) override
    {
        return static_cast<const LcOpElementSerializedCopy *>(copy)->Apply(partition, this);
    }

    std::vector<unsigned char> m_bytes;
};

// A change of a list of numbers: insert a value at a position, or remove
// the value at a position. Applied, it becomes the change back.
class TestListDelta : public LcOpDelta
{
public:
    enum Kind
    {
        eINSERT = 1,
        eREMOVE = 2
    };

    void WriteContents(LcOpElementWriteContext *context) const override
    {
        LcUWriteStream *s = context->GetStream();
        s->WriteEnum(m_kind);
        s->WriteInt32(m_position);
        s->WriteInt32(m_value);
    }
    void ReadContents(LcOpElementReadContext *context) override
    {
        LcUReadStream *s = context->GetStream();
        m_kind = (int)s->ReadEnum();
        m_position = s->ReadInt32();
        m_value = s->ReadInt32();
    }

    int m_kind = 0;
    int m_position = 0;
    int m_value = 0;
};

// A delta element over a list of numbers (element lock, no part).
class TestListElement : public LcOpElementT<TestListElement, LcOpDeltaElement>
{
public:
    static constexpr const char *kClassName = "TestListElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0xB333;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    LcOpDelta *CreateDelta() override { return new TestListDelta(); }
    void WriteValue(LcOpElementWriteContext *context, void *) const override
    {
        LcUWriteStream *s = context->GetStream();
        s->WriteInt32((int)m_values.size());
        s->WriteInt32Array(m_values.data(), (long)m_values.size());
    }
    void ReadValue(LcOpElementReadContext *context, void *) override
    {
        LcUReadStream *s = context->GetStream();
        int n = s->ReadInt32();
        m_values.clear();
        if (n < 0 || n > (1 << 20)) {
            s->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        m_values.resize((size_t)n);
        s->ReadInt32Array(m_values.data(), n);
    }
    LcOpDelta *ApplyDelta(LcOpDelta *delta) override
    {
        TestListDelta *d = static_cast<TestListDelta *>(delta);
        if (d->m_position < 0 || d->m_position > (int)m_values.size())
            return d;
        if (d->m_kind == TestListDelta::eINSERT) {
            m_values.insert(m_values.begin() + d->m_position, d->m_value);
            d->m_kind = TestListDelta::eREMOVE;
        } else if (d->m_kind == TestListDelta::eREMOVE && d->m_position < (int)m_values.size()) {
            d->m_value = m_values[(size_t)d->m_position];
            m_values.erase(m_values.begin() + d->m_position);
            d->m_kind = TestListDelta::eINSERT;
        }
        return d;
    }
    // The do delta of a pending request, for tests.
    TestListDelta *Request(int kind, int position, int value) const
    {
        TestListDelta *d = static_cast<TestListDelta *>(EditDelta());
        d->m_kind = kind;
        d->m_position = position;
        d->m_value = value;
        return d;
    }

    std::vector<int> m_values;
};

// Starts the watcher and element record components, the test element
// classes and the standard elements: the element classes that the tests'
// documents and element records name.
inline void TestElementClassesInitialise()
{
    LcOpStateWatcher::Initialise();
    LcOpElementRecord::Initialise();
    TestViewElement::Initialise();
    TestCounterElement::Initialise();
    TestShadowElement::Initialise();
    TestListElement::Initialise();
    TestSerialElement::Initialise();
    LcOpStandardElements::Initialise();
}

// Ends what TestElementClassesInitialise started, in reverse.
inline void TestElementClassesTerminate()
{
    LcOpStandardElements::Terminate();
    TestSerialElement::Terminate();
    TestListElement::Terminate();
    TestShadowElement::Terminate();
    TestCounterElement::Terminate();
    TestViewElement::Terminate();
    LcOpElementRecord::Terminate();
    LcOpStateWatcher::Terminate();
}
