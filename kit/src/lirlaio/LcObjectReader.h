// Turns the element events of a format reader into calls of the tag
// classes: one frame per open element with its tag class, attributes, user
// word and the values its children hand up; begin-read and end-read
// callbacks; skipping and stopping where they ask; content no tag class
// takes kept with the value that carries it; and the root's result.
#pragma once

#include "LcArchiveOptions.h"
#include "LcElementFrame.h"
#include "LcElementHandler.h"

#include <unordered_map>
#include <vector>

class LcReader;
class LcWriter;
class LcDataSourceAddress;

class LcObjectReader : public LcElementHandler, public LcRLObject
{
public:
    LcObjectReader() = default;
    ~LcObjectReader() override;
    LcObjectReader(const LcObjectReader &) = delete;
    LcObjectReader &operator=(const LcObjectReader &) = delete;

    LtStatus Start(LcDataSource *source);
    // Reads `from` and writes every element to `to` as it is read.
    LtStatus StartCopy(LcDataSource *from, LcDataSource *to, const RlArchiveBinaryOptions &options);
    LtStatus Run(LcDataSourceAddress *address);
    LtStatus Stop();
    // The root's result; the caller takes it (the reader keeps none).
    RlArchiveValue TakeResult();

    LtStatus BeginElement(LtNat32 codeWord, LcTagAttributes *attributes) override;
    LtStatus EndElement(int32_t code) override;
    LtStatus Content(LtData *value) override;
    LtStatus HeaderInfo(const RlElementHeader &header) override;
    LtStatus BackReference(void *value, int32_t code, const RlElementHeader &header) override;
    LtStatus SharedObject(LtNat32, LtNat32 number, LcDataSource *source) override;
    LtStatus ReferenceAhead(int32_t code, const RlElementHeader &header) override;
    // See RlArchiveElementShareNow and RlArchiveElementResolve.
    static LtStatus ShareNow(LcElementFrame *element, int32_t code, void *value);
    static void *Resolve(const RlArchiveValue *record);

    // Hands a value up from an element to its parent (or keeps it as the
    // root's result).
    static LtStatus ReturnValue(LcElementFrame *element, int32_t code, void *value);
    LcReader *FormatReader() const { return m_reader; }

private:
    // An object entered under its reference number. The entry holds a
    // reference of its own (the tag's share operation), dropped when the
    // reader stops, so a back-reference never reaches a value already freed.
    struct SharedEntry
    {
        RlArchiveValue record;
        LtNat32 number;
    };
    LtStatus EndAll();
    void GatherKept(LcElementFrame *frame);
    void ReleaseShared();
    LtStatus EnterShared(LcElementFrame *parent, LcValueRing::Node *node);
    // Enters the record under the number; 0x20000006 without memory.
    LtStatus Enter(const RlArchiveValue &record, LtNat32 number, LcDataSource *source);
    // Takes back the objects entered after the first `mark` (newest first).
    void Withdraw(size_t mark);
    // The entry the number names now (its place in m_shared plus one), or
    // 0 for none; Place files the number under such a place (0 forgets it).
    LtNat32 Find(LtNat32 number) const;
    void Place(LtNat32 number, LtNat32 at);
    // Appends a reference to be resolved once its element is read.
    LtStatus AppendForward(int32_t code, const RlElementHeader &header);

    LcReader *m_reader = nullptr;
    LcWriter *m_copy = nullptr;
    LcElementFrame *m_top = nullptr;
    LcDataSource *m_source = nullptr;
    // The objects entered, oldest first: an element that fails takes back
    // the newest, so the entries form a stack.
    std::vector<SharedEntry> m_shared;
    // Each number's entry. An archive numbers its records densely from 1,
    // so a number near the count entered has a slot of its own; a number
    // far beyond it (a damaged archive) goes to the map, so that no number
    // makes the slots outgrow the entries.
    std::vector<LtNat32> m_slots;
    std::unordered_map<LtNat32, LtNat32> m_far;
    LtNat32 m_depth = 0;
    RlArchiveValue m_result;
    RlElementHeader m_header;
    bool m_done = false;
    bool m_headerRead = false;
};
