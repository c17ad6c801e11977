// LcCfFacade: the collaboration facade, the one object through which the
// desktop's collaborator reaches a conference of peers. The conferencing
// module hands it out from its GetFacade export; the desktop includes this
// header only and calls through the table of virtual operations, so it links
// nothing of the module.
//
// The operations stand in the order the collaborator's table gives them; the
// destructor comes after them so that it does not take the first slots.
// Peers are named by 32-bit keys of the module's handle table, never by
// pointers; the key 0 names every participant where something is sent.
// Every operation is called on the thread that made the facade (the GUI
// thread), and every call back into the collaborator comes on that thread.
#pragma once

#include <cstdint>

class LcCfCollaboratorSink;
class LcUWideStringBuffer;

// A peer of the conference: a key of the module's peer table; 0 is none (or
// every participant, as the argument of a send).
typedef std::uint32_t LcCfPeer;

class LcCfFacade
{
public:
    // Nonzero while this participant has joined a conference: peers that
    // join later reach it, so collaboration can go on.
    virtual int InConference() = 0;
    // Leaves the conference: the socket goes, every peer is dropped and the
    // messages not yet delivered are dropped with them. Nonzero when a
    // conference was left. The collaborator does not call it.
    virtual int Leave() = 0;
    // Fills out with the peer's user name as its introduction gave it; 0 for
    // a null buffer, the null key, a stale or forged key, or a peer that has
    // not introduced itself yet.
    virtual int GetUserName(LcCfPeer peer, LcUWideStringBuffer *out) = 0;
    // The collaborator to call when messages arrive or must be filled; null
    // withdraws it, and the messages queued for it are dropped.
    virtual void SetCollaborator(LcCfCollaboratorSink *collaborator) = 0;
    // Joins the conference the settings name; nonzero on success (also when
    // already joined).
    virtual int Join() = 0;
    // The archive write version to pass to the next FillStarterPack of a
    // pack sent to one peer.
    virtual void SetPeerWriteVersion(int version) = 0;
    // Fills a starter pack through the collaborator and sends it to the peer
    // (0: every participant); nonzero when every pack could be filled and
    // handed to the transport. With nobody to receive it the pack is still
    // filled once, so that one that cannot be written fails at once.
    virtual int SendStarterPack(LcCfPeer peer) = 0;
    // Sends a hello (this participant's archive write version and user name)
    // to the peer, or to every participant.
    virtual void SendHello(LcCfPeer peer) = 0;
    // Fills a change of the given kind through the collaborator with data
    // (an LcOpAnonView for the view kind) and sends it to the peer, or to
    // every participant for 0.
    virtual void SendChange(int kind, LcCfPeer peer, void *data) = 0;
    // Tells every participant that this one stops driving; nonzero while
    // joined.
    virtual int SendGoodbye() = 0;

protected:
    virtual ~LcCfFacade() = default;
};

// The module's one export: the process's facade (the module keeps it).
extern "C" LcCfFacade *GetFacade();
typedef LcCfFacade *(*LcCfGetFacadeFunction)();
