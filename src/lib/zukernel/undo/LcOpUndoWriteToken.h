// LcOpUndoWriteToken: the element write context of one undo context being
// recorded: the list, a record sink on it, the scene-model stream context
// with the root partition, a write stream over the sink, and the object
// table that numbers the scene objects and drawing-layer nodes the element
// records refer to (written once, last, in the object-table record).
#pragma once

#include <unordered_map>
#include <vector>

#include "compress/ZuglStreamContext.h"
#include "element/LcOpElementWriteContext.h"
#include "object/LcOaBaseStreamContext.h"
#include "stream/LcUWriteStream.h"
#include "undo/LcOpUndoBlockSink.h"

class LcOpUndoBlockList;

class LcOpUndoWriteToken : public LcOpElementWriteContext
{
public:
    // Numbers of drawing-layer nodes carry this flag in the dictionary.
    static constexpr unsigned kOglFlag = 0x10000000u;

    LcOpUndoWriteToken(LcOpUndoBlockList *list, LcOpState *state, Action action);
    ~LcOpUndoWriteToken() override;

    // Registers the object and answers its number.
    unsigned WriteBase(LcOaBase *object) override;
    unsigned WriteOgl(ZuglNode *node) override;

    LcUWriteStream *GetWriteStream() { return &m_stream; }
    LcOpUndoBlockSink *GetSink() { return &m_sink; }
    LcOaBaseStreamContext *GetBaseContext() { return &m_base_context; }
    LcOpUndoBlockList *GetList() const { return m_list; }

    // Writes the object table (count, then each object), releasing the
    // references taken at registration.
    void WriteObjects();

private:
    unsigned RegisterObject(const void *object, int ogl);

    LcOpUndoBlockList *m_list;
    LcOpUndoBlockSink m_sink;
    LcOaBaseStreamContext m_base_context;
    ZuglStreamContext m_gl_context;
    LcUWriteStream m_stream;
    std::unordered_map<const void *, unsigned> m_numbers;
    struct Object
    {
        void *m_object;
        int m_ogl;
    };
    std::vector<Object> m_objects;
};
