// UndoKernel: the kernel's undo road over the test state: each write lock
// records the element's prior state into the context list; the end of the
// operation compresses the context onto the undo stack (the redo stack while
// an undo replays) and keeps both stacks within the buffer size; Undo and
// Redo replay the top record under write locks inside an edit bracket.
// Used by the undo tests and the undo benchmark.
#pragma once

#include <string>
#include <vector>

#include "KernelTestState.h"
#include "element/LcOpElementWriteContext.h"
#include "state/LcOpNotify.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"
#include "undo/LcOpUndoBlockList.h"
#include "undo/LcOpUndoReadToken.h"

class UndoKernel : public KernelTestState
{
public:
    explicit UndoKernel(unsigned bufferSize) : m_buffer_size(bufferSize) {}
    ~UndoKernel() override
    {
        // An operation left open still holds a write token, which goes back to m_context while
        // that list is alive.
        if (m_token)
            m_context.EndWrite(m_token);
    }

    int RecordUndo(LcOpLock *lock, const LcOpElementClass *c, int noUndo) override
    {
        // c is dereferenced below for its index, so a null class has to leave here.
        if (noUndo || !c)
            return 0;
        // The first recorded lock opens the context. An operation that records nothing leaves
        // m_token null, and CloseUndoRecord then leaves both stacks as they were.
        if (!m_token)
            m_token = m_context.BeginWrite(this, Table().GetUndoAction());
        const LcOpElement *e = Elements().GetElement(c->GetIndex());
        // A parts lock is recorded as parts, any other type as the whole element; a slot with no
        // element yet is also recorded as a whole element.
        LockType type = lock->GetLockType() == eLOCK_PARTS ? eLOCK_PARTS : eLOCK_ELEMENT;
        if (!m_context.PushElement(m_token, c, e, e ? type : eLOCK_ELEMENT, nullptr))
            ++m_failures;
        return 1;
    }
    void CloseUndoRecord() override
    {
        if (!m_token)
            return;
        m_context.EndWrite(m_token);
        m_token = nullptr;
        LcOpElementRWContext::Action action = Table().GetUndoAction();
        // Locks taken during an undo record what a redo needs, so that context goes to m_redo;
        // edits and redos both go to m_undo. Only a fresh edit empties m_redo, so a redo keeps the
        // records still waiting below it.
        LcOpUndoBlockList &stack = action == LcOpElementRWContext::eACTION_UNDO ? m_redo : m_undo;
        if (action == LcOpElementRWContext::eACTION_DO)
            m_redo.Clear();
        if (!stack.PushCompressed(this, &m_context, m_name.c_str())) {
            ++m_failures;
            m_undo.Clear();
            m_redo.Clear();
        }
        m_context.Clear();
        // Redo has first claim on the space: with a limit of 10 and 3 kept for redo, undo is cut
        // to 7. The subtraction is unsigned, so kept must not exceed the limit.
        if (m_undo.GetSize() + m_redo.GetSize() >= m_buffer_size) {
            unsigned kept = m_redo.LimitSize(m_buffer_size);
            m_undo.LimitSize(m_buffer_size - kept);
        }
    }

    int Undo() { return Replay(&m_undo, LcOpElementRWContext::eACTION_UNDO); }
    int Redo() { return Replay(&m_redo, LcOpElementRWContext::eACTION_REDO); }

    // Every element in the stream form of a file-set document.
    std::vector<unsigned char> Dump()
    {
        LcUStreamBlockBuffer buffer;
        LcUWriteStream writer(&buffer);
        writer.Begin(0, 0);
        {
            LcOpElementWriteContext context(&writer, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr,
                                            nullptr);
            for (int i = 0; i < LcOpElement::GetNumElements(); ++i) {
                const LcOpElement *e = Elements().GetElement(i);
                // The index or -1 goes ahead of the contents, so an empty slot still shows in the
                // bytes.
                writer.WriteInt32(e ? i : -1);
                if (e)
                    e->WriteContents(&context, nullptr);
            }
        }
        writer.End();
        std::vector<unsigned char> bytes;
        for (const LcUStreamBlock *b = buffer.GetBuffer(); b; b = b->GetNext()) {
            // Only the tail block may be partly filled; the others count at full data size.
            int n = b == buffer.GetTail() ? buffer.GetTailUsed() : (int)LcUStreamBlock::eDATA_SIZE;
            bytes.insert(bytes.end(), b->GetData(), b->GetData() + n);
        }
        return bytes;
    }

    LcOpUndoBlockList m_context, m_undo, m_redo;
    // Label for the next record; Replay borrows the replayed record's name so that its counterpart
    // carries the same one.
    std::string m_name = "Edit";
    int m_failures = 0;

private:
    // The kernel's replaying hand: it never gives its locks up.
    class Replayer : public LcOpNotify
    {
    public:
        void Notify(unsigned, Access) override {}
        int RevokeOk(LcOpLock *) override { return 0; }
        void Revoke(LcOpLock *) override {}
    };

    int Replay(LcOpUndoBlockList *stack, LcOpElementRWContext::Action action)
    {
        if (stack->IsEmpty())
            return 0;
        m_name = stack->GetHeadName();
        // The record is unpacked into its own list because the replay's write locks fill m_context
        // meanwhile.
        LcOpUndoBlockList scratch;
        int ok = stack->ReadCompressed(this, &scratch);
        stack->Pop();
        if (!ok) {
            m_undo.Clear();
            m_redo.Clear();
            return 0;
        }
        // Must precede the first lock and last until EndEdit: RecordUndo and CloseUndoRecord both
        // read it, and under eACTION_DO an undo would be filed as a new edit and clear m_redo.
        Table().SetUndoAction(action);
        BeginEdit(m_name.c_str());
        LcOpUndoReadToken *token = scratch.BeginRead(this, action);
        while (ok && token && scratch.CanRead(token)) {
            void *target = nullptr;
            LockType type = eLOCK_PARTS;
            const LcOpElementClass *c = scratch.ReadElementHdr(token, &target, &type);
            LcOpLock *lock = c ? Lock(c, eACCESS_WRITE, &m_replayer, 0) : nullptr;
            ok = lock && scratch.ReadElement(token, &Elements(), c, target, type);
            if (lock) {
                Update(lock, ePART_NONE);
                Unlock(lock);
            }
        }
        scratch.EndRead(token);
        EndEdit();
        Table().SetUndoAction(LcOpElementRWContext::eACTION_DO);
        // A replay that stopped midway leaves a state the remaining records don't follow from.
        // Clearing after EndEdit also drops the record this replay just pushed.
        if (!ok) {
            m_undo.Clear();
            m_redo.Clear();
        }
        m_name = "Edit";
        return ok;
    }

    unsigned m_buffer_size;
    LcOpUndoWriteToken *m_token = nullptr;
    Replayer m_replayer;
};
