#pragma once
// LcOwVistrelElement: the review element of the materials-lighting module.
//
// So far it holds the module's component and the rendering kit's start-up
// and termination, which the element's component runs once per process: the
// kit's modules installed in the module's order, its data library and
// message catalogue in the module's folders, its free-list memory counted,
// its renderer controls read from the settings section "Vistrel", and the
// callbacks through which the kit asks the module for help when memory runs
// out during a render or an image is too large to use.
//
// The memory hooks and the out-of-memory callback run on whatever thread the
// kit allocates on (its render queue and worker threads too): their counters
// and the large-render flag are atomics, and the re-preparation of sky
// lights runs under one module lock.

#include <cstdio>

class LcUComponent;
class LcUWideStringBuffer;

class LcOwVistrelElement
{
public:
    // The kit's file-open routine: a multi-byte path, the kit's open mode and
    // the kit's file context.
    typedef FILE *(*FileOpenCallback)(const char *path, unsigned mode, void *context);

    // Component "LcOwVistrelElement": the module's posts go under it.
    static LcUComponent *GetComponent();

    // The kit's file-open callback saved at start-up; null before.
    static FileOpenCallback GetFileOpenCallback();

    // A large render is bracketed by these; both clear the large-memory
    // render flag.
    static void StartLargeMemoryRender();
    static void EndLargeMemoryRender();
    // 1 when the flag is set and the base library still reports that memory
    // ran out.
    static int IsLargeMemoryRenderOutOfMemory();

private:
    friend class LcOwVistrelElementKitAccess;

    // The kit's start-up over its data library dataDir (the plug-in folder's
    // Vistrel/kivo/tessaly_data); 0 on success, else the failing step's kit
    // status.
    static unsigned InitialiseKIVO(const unsigned short *dataDir);
    // Stops the kit; posts warnings for free lists the kit still holds.
    static void TerminateKIVO();

    LcOwVistrelElement() = delete;
};
