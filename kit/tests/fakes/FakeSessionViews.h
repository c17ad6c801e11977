// A stand-in for the render side of session views: the render queue's
// executor (which fills a view's image device), the bounds update,
// radiosity tones and draws and the render context (the view entities,
// their render-method slots and their mouse records are the kit's own),
// and the record the shader-description stand-in (FakeShaderDescriptions)
// reports to. (The queue's counted edit lock is the recursive mutex of
// FakeEntityClasses.)
#pragma once

#include "FakeShaderDescriptions.h"
#include "sn_light.h"
#include "sn_shdes.h"

#include <array>
#include <map>
#include <string>
#include <vector>

struct FakeSessionViewsRecord
{
    // Descriptions alive.
    int live = 0;
    // Calls in order, as "<call>" or "<call> <hex word>" (create with the
    // index, copy and destroy with their flags, set-index with the number,
    // edit with the value, action with the action, thumbnail with the
    // options).
    std::vector<std::string> calls;
    // Calls that fail with the status given: "create" (none made), "copy",
    // "read", "write", "prepare", "set-index", "thumbnail".
    std::map<std::string, LtStatus> failures;
    // Shader-index argument number -> shader argument name.
    std::map<LtNat32, std::string> argumentNames;
    // Argument numbers a description matches entities to beyond those
    // bound to it already.
    std::map<LtEntity, LtNat32> matches;
    // Thumbnails rendered, and the size of each (a square, 24 bits).
    int thumbnails = 0;
    LtNat32 thumbnailSize = 48;
    // Radiosity displays: the tone mappings set up (by mode), the tone
    // shader references alive, the draws, and a status the tone set-up
    // answers.
    std::vector<LtNat32> tones;
    int tonesLive = 0;
    int draws = 0;
    LtStatus toneStatus = 0;
};
FakeSessionViewsRecord &FakeSessionViews();
// Clears the record (the descriptions must be gone).
void FakeSessionViewsReset();

// A session view of no session whose variable 0xB0800C answers the bounds
// given (minimum x, y, z, then maximum; the stand-in bounds update leaves
// them); the session record's current view is for the test to set.
LtEntity FakeSessionViewCreate(const char *name, const double bounds[6]);

// The render context RlSessionRenderContext hands out, which a test fills
// in.
RlRenderContext &FakeRenderContext();
void FakeRenderContextReset();

// What the kit's render queue renders. The queue is the
// kit's own; its renders come here instead of the session view's execute
// and are recorded (the view's record and the request flags, in `pushed`:
// at once while the queue is disabled, on the queue's thread once it
// runs). A view whose output device (variable 0xB08018) is a kit image
// gets it filled in at the view's width and height, and the view's name
// goes into `rendered`.
struct RlSessionViewRecord;
struct FakeRenderQueueRecord
{
    std::vector<std::pair<RlSessionViewRecord *, LtNat32>> pushed;
    std::vector<std::string> rendered;
    // The status of the next renders.
    LtStatus pushStatus = 0;
};
FakeRenderQueueRecord &FakeRenderQueue();
void FakeRenderQueueReset();
// Enables the queue and starts its thread with one render of a record of
// no view, answering once it is rendered; Stop shuts the queue down.
void FakeRenderQueueStart();
void FakeRenderQueueStop();
// Waits until `count` renders are recorded (renders on the queue's thread
// record under a lock) and answers a copy of them.
std::vector<std::pair<RlSessionViewRecord *, LtNat32>> FakeRenderQueueWaitRendered(size_t count);
