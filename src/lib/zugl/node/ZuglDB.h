// ZuglDB: the start-up component of the whole drawing layer. The scene
// model's object base starts it once with the archive registry's register
// and unregister callbacks; it starts every drawing-layer class in a fixed
// order (which fixes their type numbers) and reserves the stream user-data
// slot in which a stream carries its ZuglStreamContext.
#pragma once

#include "node/ZuglNode.h"

class LcUStream;
class ZuglStreamContext;

class ZuglDB
{
public:
    // Component "ZuglDB".
    static int Initialise(ZuglNode::RegisterCallback reg, ZuglNode::UnregisterCallback unreg);
    static int Terminate();
    static int IsInitialised();

    // Stores the context in the stream's slot (when the slot is reserved);
    // the caller keeps ownership.
    static void SetStreamContext(LcUStream *stream, ZuglStreamContext *context);
    // The stream's context, or null when none was set.
    static ZuglStreamContext *GetStreamContext(LcUStream *stream);
    // The reserved user-data slot, -1 when not started.
    static int GetUserDataSlot();
};
