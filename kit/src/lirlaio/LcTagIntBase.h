// A tag class: what an element of one 24-bit tag code means. It declares
// the tag's attributes (number, name, kit type), turns a value into an
// element when writing and an element back into a value when reading.
// The raw flag marks tags that are never interpreted (kept whole); the
// version word is the archive format version that introduced the tag.
#pragma once

#include "LcArchiveValue.h"
#include "LcElementHashTable.h"
#include "LcTagArg.h"

#include <mutex>

class LcWriter;
class LcTagAttributes;
class LcUnknownElement;
struct LcElementFrame;

class LcTagIntBase : public LcElement, public LcElementHashTable
{
public:
    // kForward marks a reference record (no body) to a shared object whose
    // record comes later in the archive, or is open around it.
    static constexpr LtNat32 kShared = 0x1000000, kKeyWord = 0x2000000, kSkip = 0x4000000,
                             kForward = 0x8000000;
    static constexpr LtNat32 kNullTag = 0xFFFFFB;

    LcTagIntBase(int32_t code, const char *name, LtNat32 version);
    ~LcTagIntBase() override;
    using LcRLObject::operator new;
    using LcRLObject::operator delete;

    virtual LtStatus ReadBegin(LcElementFrame *element) = 0;
    virtual LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) = 0;
    virtual LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) = 0;
    virtual void ValueFree(RlArchiveValue *record);
    virtual void *ValueShare(RlArchiveValue *record) { return record ? record->value : nullptr; }
    // Whether ValueShare gives each holder a share of its own (a copy or a
    // counted hold) rather than the one object the reader's table keeps.
    virtual bool SharesByHold() const { return false; }
    virtual LtStatus PreservedExchange(RlArchiveValue *, int, LcUnknownElement **) { return 256; }
    virtual LtStatus CallerOperation(uintptr_t, uintptr_t, uintptr_t) { return 0; }
    virtual int IsUserTag() const { return 0; }

    // Writes one element of this tag for the value (none writes a "Null"
    // element carrying the code), with kept content put back.
    LtStatus WriteElement(LtNat32 codeWord, LcWriter *writer, void *value, uint8_t group, LtNat32 key);

    // Declares an attribute: 4 without memory, 2 when the number is taken.
    LtStatus DeclareArg(LtNat32 number, const char *name, LtNat32 type);
    // The declaration of an attribute number, or none; safe while another
    // thread learns declarations.
    LcTagArg *Arg(LtNat32 number) const;
    int HasContent() const { return Arg(0) ? 1 : 0; }
    LtNat32 ContentType() const;
    void SetRaw(LtNat32 raw);
    LtNat32 Raw() const { return m_raw; }
    int HasLearnedArgs();
    LtNat32 Version() const { return m_version; }
    // Destroys the declarations, which the table does not own.
    void DestroyArgs();

protected:
    LtNat32 m_raw = 0;
    LtNat32 m_version;
};
