// Defaults of the rendering context: a 1000 by 1000 window, no occlusion
// queries, everything drawn.

#include "node/LcOcContext.h"

#include "error/LcUError.h"

namespace
{
// One component serves the four static functions below, so they all report on the same
// initialisation state.
LcUComponent s_component;
}

int LcOcContext::Initialise()
{
    return s_component.Initialise("LcOcContext", "zucore node/LcOcContext.cpp");
}

int LcOcContext::Terminate()
{
    return s_component.Terminate();
}

int LcOcContext::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcContext::GetComponent()
{
    return &s_component;
}

LcOcContext::~LcOcContext() {}

void LcOcContext::GetWindowSize(int *width, int *height)
{
    *width = 1000;
    *height = 1000;
}

void LcOcContext::StartRender() {}

// No handle is ever made here, so the query functions below have nothing to release and ignore
// their argument.
LcOcOcclusionQuery *LcOcContext::BeginOcclusionQuery(const LcLBox3f &, unsigned)
{
    return nullptr;
}

// Ready at once, so code that polls for a result does not wait on this default.
int LcOcContext::CheckOcclusionQueryReady(LcOcOcclusionQuery *)
{
    return 1;
}

// A real query also gives 0 when no sample passes, so the number means something only for a handle
// that BeginOcclusionQuery returned.
unsigned LcOcContext::EndOcclusionQuery(LcOcOcclusionQuery *)
{
    return 0;
}

void LcOcContext::AbortOcclusionQuery(LcOcOcclusionQuery *) {}

void LcOcContext::ShowRender() {}

void LcOcContext::CompletedRenderTraversal() {}

double LcOcContext::EndRender()
{
    return 1.0;
}

double LcOcContext::MarkDrawProgress(double)
{
    return -1.0;
}

int LcOcContext::IsAutoInteractive()
{
    return 0;
}

int LcOcContext::IsInteractionPending()
{
    return 0;
}

int LcOcContext::IsInputWaiting()
{
    return 0;
}

void LcOcContext::PostRedrawRequest(RedrawType) {}
