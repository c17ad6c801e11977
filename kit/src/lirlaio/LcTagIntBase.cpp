/*
 * Writes a value as an archive element and keeps the attribute declarations of its tag class.
 * WriteElement passes on the header details, settles shared objects by reference, gathers kept
 * attributes, calls Write for the element itself, then adds kept children and ends what is still
 * open. Declarations are added, looked up and marked under the tag manager's recursive lock.
 */
#include "LcTagIntBase.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcWriter.h"

// Only the low 24 bits of a code are kept, so 0x1000022 becomes 34; a negative code becomes
// 0xFFFFFFFF, outside that range.
LcTagIntBase::LcTagIntBase(int32_t code, const char *name, LtNat32 version)
    : LcElement(code < 0 ? 0xFFFFFFFFu : static_cast<LtNat32>(code) & 0xFFFFFF, name), LcElementHashTable(11),
      m_version(version)
{}

LcTagIntBase::~LcTagIntBase()
{
    DestroyArgs();
}

void LcTagIntBase::DestroyArgs()
{
    // Restarting at First after each removal avoids stepping on from a deleted element.
    LcElement *first = First();
    while (first) {
        Remove(first);
        delete first;
        first = First();
    }
}

void LcTagIntBase::ValueFree(RlArchiveValue *record)
{
    if (record && record->value) {
        LiDeallocate(record->value);
        record->value = nullptr;
    }
}

LtStatus LcTagIntBase::DeclareArg(LtNat32 number, const char *name, LtNat32 type)
{
    auto *arg = new LcTagArg(number, name, type);
    if (!arg || !arg->NameValid()) {
        delete arg;
        return 4;
    }
    std::lock_guard<std::recursive_mutex> lock(LcTagManager::Lock());
    LtStatus status = Add(arg);
    if (status != 0) {
        delete arg;
        return status == 2 ? 2 : 4;
    }
    return 0;
}

LcTagArg *LcTagIntBase::Arg(LtNat32 number) const
{
    std::lock_guard<std::recursive_mutex> lock(LcTagManager::Lock());
    return static_cast<LcTagArg *>(Find(number & 0xFF));
}

LtNat32 LcTagIntBase::ContentType() const
{
    LcTagArg *arg = Arg(0);
    // An undeclared content argument reads as type 0, the same as one declared to take any type.
    return arg ? arg->Type() : 0;
}

void LcTagIntBase::SetRaw(LtNat32 raw)
{
    std::lock_guard<std::recursive_mutex> lock(LcTagManager::Lock());
    m_raw = raw;
    for (LcElement *e = First(); e; e = Next())
        static_cast<LcTagArg *>(e)->SetLearned(raw);
}

int LcTagIntBase::HasLearnedArgs()
{
    std::lock_guard<std::recursive_mutex> lock(LcTagManager::Lock());
    for (LcElement *e = First(); e; e = Next())
        if (static_cast<LcTagArg *>(e)->Learned())
            return 1;
    return 0;
}

LtStatus LcTagIntBase::WriteElement(LtNat32 codeWord, LcWriter *writer, void *value, uint8_t group,
                                    LtNat32 key)
{
    if (!writer)
        return 0x20000012;
    RlElementHeader header;
    header.group = group;
    header.key = key;
    header.options = codeWord & (kKeyWord | kSkip);
    if (LtStatus status = writer->HeaderInfo(header))
        return status;
    if (((codeWord | m_code) & kShared) && value) {
        void *identity = value;
        // An embedded object's identity is the object its record carries.
        if (m_code == 34)
            identity = static_cast<RlArchiveValue *>(value)->value;
        // A zero return ends the call with success and no element body; anything else goes on to
        // write the value in full.
        if (writer->Reference(codeWord, identity) == 0)
            return 0;
    }
    auto *attributes = new LcTagAttributes;
    if (!attributes || !attributes->TableValid()) {
        delete attributes;
        return 2;
    }
    LtStatus status = 0;
    LcUnknownElement *kept = nullptr;
    if (LcTagManager::WriteKept() && value) {
        RlArchiveValue record;
        record.code = static_cast<int32_t>(m_code);
        record.value = value;
        if (PreservedExchange(&record, 0, &kept) == 0 && kept) {
            if (kept->attributes)
                status |= attributes->CopyFrom(*kept->attributes);
        } else {
            kept = nullptr;
        }
    }
    int32_t savedOpen = writer->OpenCode();
    // With -1 set first, any other code found after Write marks an element left open for this call
    // to end.
    writer->SetOpenCode(-1);
    if (!value) {
        LcTagIntBase *null = RlArchiveTagManagerGet() ? RlArchiveTagManagerGet()->FindTag(kNullTag) : nullptr;
        // The null tag gets the element code itself in place of a pointer: code 34 arrives as
        // address 34 and must not be dereferenced.
        status |=
            null ? null->Write(writer, reinterpret_cast<void *>(uintptr_t(codeWord & 0xFFFFFF)), attributes)
                 : 0x20000012;
    } else {
        status |= Write(writer, value, attributes);
    }
    if (kept && kept->childCount) {
        LtStatus children = 0;
        LcTagManager *manager = RlArchiveTagManagerGet();
        // Children go out from last to first and before the element is ended, so they nest inside
        // it; each nested call restores the open code it found.
        for (LtNat32 i = kept->childCount; i-- > 0;) {
            const RlArchiveValue &child = kept->children[i];
            LcTagIntBase *tag = manager ? manager->FindTag(static_cast<LtNat32>(child.code)) : nullptr;
            LtNat32 childWord = static_cast<LtNat32>(child.code) & 0xFFFFFF;
            if (child.flags & RlArchiveValue::kShared)
                childWord |= kShared;
            children |= tag ? tag->WriteElement(childWord, writer, child.value, child.group, 0) : 0x20000012;
        }
        if (children == 0 && status == 0) {
            LiDiagnosticBegin(0x8000000, 1362, 150);
            LiDiagnosticString(Name() ? Name() : "");
            LiDiagnosticEnd();
        }
        // Statuses are ORed, so 0x20000012 with 0x20000006 gives 0x20000016: nonzero means
        // failure, not one particular code.
        status |= children;
    }
    if (writer->OpenCode() != -1)
        status |= writer->EndElement(writer->OpenCode());
    writer->SetOpenCode(savedOpen);
    delete attributes;
    return status;
}
