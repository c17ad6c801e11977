// Start-up of the drawing layer: every class in a fixed order (which fixes
// the type numbers) and the stream slot for the per-stream context.
#include "node/ZuglDB.h"

#include "compress/ZuglCompress.h"
#include "geometry/ZuglGeometry.h"
#include "plot/ZuglTimePlot.h"
#include "primitive/ZuglPrim.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "state/ZuglContext.h"
#include "strip/ZuglLineStripSet.h"
#include "strip/ZuglPointSet.h"
#include "strip/ZuglTriStripSet.h"
#include "stream/LcUStream.h"
#include "value/ZuglArray.h"

namespace
{

LcUComponent s_component;
int s_slot = -1;

} // namespace

int ZuglDB::Initialise(ZuglNode::RegisterCallback reg, ZuglNode::UnregisterCallback unreg)
{
    if (s_component.Initialise("ZuglDB", "ZuglDB.cpp")) {
        LcUError::Initialise();
        LcUStream::Initialise();
        ZuglCompress::Initialise();
        ZuglNode::Initialise();
        // Set before any persistent class starts, so that each gets an entry.
        ZuglNode::SetRegisterCallbacks(reg, unreg);
        ZuglArray::Initialise();
        // Starts the material and the appearance.
        ZuglContext::Initialise();
        // The vertex data sets and the geometry bases (the strip and point
        // sets start them too).
        ZuglGeometry::Initialise();
        // The strip and point sets, with the geometry references and cache
        // nodes that their old layout needs.
        ZuglTriStripSet::Initialise();
        ZuglLineStripSet::Initialise();
        ZuglPointSet::Initialise();
        // Drawing helpers with no stored form: the primitive shapes' tables
        // and the frame-time plot.
        ZuglPrim::Initialise();
        ZuglTimePlot::Initialise();
        s_slot = LcUStream::RegisterUserData();
    }
    return 1;
}

int ZuglDB::Terminate()
{
    if (s_component.Terminate()) {
        if (s_slot >= 0)
            LcUStream::UnregisterUserData(s_slot);
        s_slot = -1;
        ZuglTimePlot::Terminate();
        ZuglPrim::Terminate();
        ZuglArray::Terminate();
        ZuglContext::Terminate();
        ZuglTriStripSet::Terminate();
        ZuglLineStripSet::Terminate();
        ZuglPointSet::Terminate();
        ZuglGeometry::Terminate();
        ZuglNode::SetRegisterCallbacks(nullptr, nullptr);
        ZuglNode::Terminate();
        ZuglCompress::Terminate();
        LcUStream::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int ZuglDB::IsInitialised()
{
    return s_component.IsInitialised();
}

int ZuglDB::GetUserDataSlot()
{
    return s_slot;
}

void ZuglDB::SetStreamContext(LcUStream *stream, ZuglStreamContext *context)
{
    if (s_slot >= 0)
        stream->SetUserData(s_slot, context);
}

ZuglStreamContext *ZuglDB::GetStreamContext(LcUStream *stream)
{
    return s_slot >= 0 ? static_cast<ZuglStreamContext *>(stream->GetUserData(s_slot)) : nullptr;
}
