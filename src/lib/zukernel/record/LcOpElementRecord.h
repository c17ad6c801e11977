// LcOpElementRecord: a stored snapshot of one element: its class and a copy
// of its contents made by the class, or nothing when no element of the
// class existed. Saved views keep lists of records, so that recalling a view
// restores element states such as hidden items and overrides; applying a
// record without a copy deletes the element.
//
// Records are counted (one record may be shared by several views) and are
// persistent objects of the object archive, class "LcOpElementRecord", so a
// record shared by several lists is written once. Documents of format
// version 32 and below carry the copy packed: the root partition's path and
// a zlib stream in a list of blocks; reading it back is bounded, so a small
// damaged record cannot inflate without end.
#pragma once

#include "container/LcURefPtrVector.h"

class LcOaPartition;
class LcOpElement;
class LcOpElementCopy;
class LcOpElementList;
class LcOpLock;
class LcOpModelAction;
class LcOpState;
class LcUComponent;
class LcUReadStream;
class LcUWriteStream;

class LcOpElementRecord
{
public:
    // From this format version on records are archive objects.
    static constexpr int kObjectVersion = 5;
    // Above this format version the copy is written in place; at or below
    // it packed into zlib blocks.
    static constexpr int kPackedVersion = 32;
    // The packed form's blocks and filter buffer.
    static constexpr int kPackedBlockSize = 4064;
    static constexpr int kZFilterBufferSize = 65536;
    // Most bytes a packed copy may inflate to: far above any element's
    // contents, and a bound on what a damaged or hostile record costs.
    static constexpr long long kMaxPackedInflate = 64ll << 20;

    LcOpElementRecord() = default;

    void Ref() { ++m_ref_count; }
    // Deletes the record at the last reference.
    void Unref();
    int GetRefCount() const { return m_ref_count; }

    int GetElementIndex() const { return m_element_index; }
    const LcOpElementCopy *GetElementCopy() const { return m_element_copy; }

    void Clear();
    void Capture(LcOpState *state, int index);
    void Capture(const LcOaPartition *partition, const LcOpElementList &list, int index);
    // 0 for a record without an index, or when no element was granted or
    // the element's Apply failed; 1 after deleting for a record without copy.
    int Apply(LcOpState *state, LcOpLock *lock);
    int Apply(const LcOaPartition *partition, LcOpElementList *list);
    // The copy follows the action once per action.
    void UpdateModel(LcOpModelAction *action);

    void WriteImplicit(LcUWriteStream *stream) const;
    static void WriteImplicit(LcUWriteStream *stream, const LcOpElementRecord *record);
    // A new record (an archive's shared one from version 5), or none.
    static LcOpElementRecord *ReadImplicit(LcUReadStream *stream);
    void WriteContentsImplicit(LcUWriteStream *stream) const;
    // 1 when read without error.
    int ReadContentsImplicit(LcUReadStream *stream);

    // Component "LcOpElementRecord".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassId() { return s_class_id; }

private:
    ~LcOpElementRecord();
    LcOpElementRecord(const LcOpElementRecord &) = delete;
    LcOpElementRecord &operator=(const LcOpElementRecord &) = delete;

    void Capture(const LcOaPartition *partition, const LcOpElement *element, int index);
    void WritePacked(LcUWriteStream *stream) const;
    int ReadPacked(LcUReadStream *stream, int index);

    static int WriteRecord(LcUWriteStream *stream, int classId, const void *object);
    static void *CreateRecord(LcUReadStream *stream, int classId);
    static int ReadRecord(LcUReadStream *stream, int classId, void *object);
    static void ReleaseRecord(void *object);

    static int s_class_id;

    int m_ref_count = 0;
    int m_element_index = -1;
    LcOpElementCopy *m_element_copy = nullptr;
};

// A list of records, each holding one reference.
class LcOpElementRecordList : public LcURefPtrVector<LcOpElementRecord>
{
public:
    LcOpElementRecordList() = default;
    LcOpElementRecordList(const LcOpElementRecordList &other) = default;
    LcOpElementRecordList &operator=(const LcOpElementRecordList &other) = default;

    // Int32 count, then each record.
    void WriteContentsImplicit(LcUWriteStream *stream) const;
    // 1 when every record was read; a record that fails is skipped.
    int ReadContentsImplicit(LcUReadStream *stream);
    // Each record's UpdateModel, last to first.
    void UpdateModel(LcOpModelAction *action);

    // Most records reserved before any is read.
    static constexpr int kMaxReserve = 128;
};
