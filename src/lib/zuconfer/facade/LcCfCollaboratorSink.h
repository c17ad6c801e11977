// LcCfCollaboratorSink: what the conferencing module calls in the desktop's
// collaborator. The collaborator derives from it and registers itself with
// LcCfFacade::SetCollaborator; the module never sees more of it.
//
// Message buffers belong to the module and are valid during the call only.
// A filled buffer is sent from position 0 up to its file position after the
// fill. Every call comes on the GUI thread, one at a time: a message that
// arrives while the collaborator is inside a call (a modal box runs the event
// loop) waits until that call has returned.
#pragma once

#include "facade/LcCfFacade.h"

class LcUChunkFileBuffer;
class LcUWideStringBuffer;

class LcCfCollaboratorSink
{
public:
    // Writes a starter pack at the archive write version the receiving peer
    // reads; 0 with a failure text when it cannot be written.
    virtual int FillStarterPack(LcUChunkFileBuffer *buffer, int version, LcUWideStringBuffer *failure) = 0;
    // Writes a change message of the kind from data; 0 when it cannot.
    virtual int FillChange(LcUChunkFileBuffer *buffer, int kind, void *data, int version) = 0;
    // A peer said hello; the buffer holds the peer's archive write version
    // (4 bytes) and its user name.
    virtual void OnHello(LcCfPeer peer, LcUChunkFileBuffer *buffer) = 0;
    // A peer stopped driving, or left the conference.
    virtual void OnGoodbye(LcCfPeer peer) = 0;
    // A change arrived.
    virtual void OnChange(LcCfPeer peer, LcUChunkFileBuffer *buffer) = 0;
    // A starter pack of size bytes arrived.
    virtual void OnStarterPack(LcCfPeer peer, LcUChunkFileBuffer *buffer, unsigned size) = 0;

protected:
    ~LcCfCollaboratorSink() = default;
};
