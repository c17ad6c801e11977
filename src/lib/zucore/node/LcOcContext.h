#pragma once
// The rendering context as the traversals see it. Every operation has a
// default, so an implementer overrides only what it supports; the viewer's
// context queues and draws the shapes that a traversal hands it.

class LcLBox3f;
class LcUComponent;

// An occlusion query handle; its contents belong to the context that makes it.
class LcOcOcclusionQuery;

class LcOcContext
{
public:
    // Passed to PostRedrawRequest; the traversal core uses only eCONTINUE_FRAME.
    enum RedrawType
    {
        eCONTINUE_FRAME = 4 // continue a frame that was cut off
    };

    LcOcContext() = default;
    virtual ~LcOcContext();
    // The drawing area in pixels; 1000 by 1000 by default.
    virtual void GetWindowSize(int *width, int *height);
    // Once per render traversal, after the budget is set, before the root.
    virtual void StartRender();
    // Starts counting the samples of box that pass the depth test; null when
    // there is no query. The handle is owned by the context.
    virtual LcOcOcclusionQuery *BeginOcclusionQuery(const LcLBox3f &box, unsigned tris);
    // Nonzero when the result can be read without waiting.
    virtual int CheckOcclusionQueryReady(LcOcOcclusionQuery *query);
    // The samples that passed; releases the handle.
    virtual unsigned EndOcclusionQuery(LcOcOcclusionQuery *query);
    // Releases the handle unread.
    virtual void AbortOcclusionQuery(LcOcOcclusionQuery *query);
    // Makes the partial picture of a developing frame visible.
    virtual void ShowRender();
    // The walk of the scene is complete.
    virtual void CompletedRenderTraversal();
    // Finishes the frame: 1.0 all drawn, (0, 1) the fraction drawn, negative
    // when the frame was dropped.
    virtual double EndRender();
    // Marks how far the renderer has got with what was drawn so far, at
    // elapsed seconds into the frame, and returns the seconds of drawing it
    // still has queued; negative when the context cannot tell (the default),
    // and the traversal then counts its own time alone. The render
    // traversal calls it at the budget checks of budgeted frames.
    virtual double MarkDrawProgress(double elapsed);
    virtual int IsAutoInteractive();
    virtual int IsInteractionPending();
    // Input has arrived that the picture being drawn cannot show, and this
    // frame may give way to it: the traversal then ends the frame at its
    // next check (WasEndedForInput), so that the next frame starts from
    // what the input did. Asked every few milliseconds of a frame; 0 by
    // default.
    virtual int IsInputWaiting();
    virtual void PostRedrawRequest(RedrawType type);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
};
