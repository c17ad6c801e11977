// LcOpUndoReadToken: the element read context of one undo context being
// replayed: a read sink and stream over the record being read (the stream
// stays begun from record to record), the scene-model stream context with
// the root partition, and the objects read from the object-table record,
// which element records name by number.
#pragma once

#include <vector>

#include "compress/ZuglStreamContext.h"
#include "element/LcOpElementReadContext.h"
#include "object/LcOaBaseStreamContext.h"
#include "stream/LcUReadStream.h"
#include "undo/LcOpUndoBlockSink.h"
#include "undo/LcOpUndoRoute.h"

class LcOpUndoBlockList;

class LcOpUndoReadToken : public LcOpElementReadContext
{
public:
    LcOpUndoReadToken(LcOpUndoBlockList *list, LcOpState *state, Action action);
    ~LcOpUndoReadToken() override;

    // The object of a number, none for a number out of range.
    LcOaBase *ReadBase(unsigned number) override;
    ZuglNode *ReadOgl(unsigned number) override;

    LcOpUndoBlockList *GetList() const { return m_list; }
    LcUReadStream *GetReadStream() { return &m_stream; }
    LcOpUndoBlockSink *GetSink() { return &m_sink; }
    LcOaBaseStreamContext *GetBaseContext() { return &m_base_context; }
    // The stored route of the record being read: one path for the whole
    // read, so that its memory is taken once rather than for every record.
    // Its target is the item of the record whose header was read last when
    // that item's route was read by its child indices, else none.
    LcOpUndoRoute::Stored *GetRoute() { return &m_route; }
    const LcOpUndoRoute::Stored *GetRoute() const { return &m_route; }

    // The record whose header was read and whose contents are still to be
    // read: its start, found once for both, and the list's head when it was
    // found (the record ends there). 0 when the header of the record that
    // ends at head was not read or was refused.
    void SetRecord(LcOpUndoPos start, LcOpUndoPos head)
    {
        m_record_start = start;
        m_record_head = head;
        m_record_open = 1;
    }
    void CloseRecord() { m_record_open = 0; }
    int GetRecordStart(LcOpUndoPos head, LcOpUndoPos *start) const
    {
        if (!m_record_open || head != m_record_head)
            return 0;
        *start = m_record_start;
        return 1;
    }

    // Reads the object table; on a stream error the table is emptied.
    void ReadObjects();
    int GetNumObjects() const { return (int)m_objects.size(); }

private:
    struct Object
    {
        void *m_object;
        int m_ogl;
    };
    void ReleaseObjects();

    LcOpUndoBlockList *m_list;
    LcOpUndoBlockSink m_sink;
    LcOaBaseStreamContext m_base_context;
    ZuglStreamContext m_gl_context;
    LcUReadStream m_stream;
    std::vector<Object> m_objects;
    LcOpUndoRoute::Stored m_route;
    LcOpUndoPos m_record_start;
    LcOpUndoPos m_record_head;
    int m_record_open = 0;
};
