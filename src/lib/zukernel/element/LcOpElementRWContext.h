// LcOpElementRWContext: why and for whom elements are being written or read.
//
// Every element write and read goes through a context that carries the
// purpose (the action: undo recording, undo, redo, a published document, a
// file-set document, a copy), the review state when there is one, the root
// partition that paths are relative to and the scene properties. The write
// and read contexts attach themselves to their stream's element user-data
// slot, so that code deep inside a stream (element records, for one) finds
// them again.
#pragma once

class LcOaPartition;
class LcOpSceneProps;
class LcOpState;
class LcUStream;

class LcOpElementRWContext
{
public:
    enum Action
    {
        eACTION_NONE = 0,
        eACTION_DO = 1,
        eACTION_UNDO = 2,
        eACTION_REDO = 3,
        eACTION_TKD = 4,
        eACTION_TKF = 5,
        eACTION_COPY = 6
    };

    LcOpElementRWContext(Action action, LcOpState *state, LcOaPartition *partition,
                         const LcOpSceneProps *props)
        : m_action(action), m_state(state), m_partition(partition), m_scene_props(props)
    {}
    LcOpElementRWContext(const LcOpElementRWContext &other) = default;
    LcOpElementRWContext &operator=(const LcOpElementRWContext &other) = default;
    virtual ~LcOpElementRWContext();

    Action GetAction() const { return m_action; }
    LcOpState *GetState() const { return m_state; }
    LcOaPartition *GetPartition() const { return m_partition; }
    const LcOpSceneProps *GetSceneProps() const { return m_scene_props; }

    // The raw slot access: the context attached to a stream (none when the
    // element component has no slot or none is attached).
    static void SetStreamRWContext(LcUStream *stream, LcOpElementRWContext *context);
    static LcOpElementRWContext *GetStreamRWContext(LcUStream *stream);

    // The stream user-data slot of the element contexts, -1 when the
    // element component is not started. Set by LcOpElement's component.
    static int GetStreamSlot() { return s_stream_slot; }
    static void SetStreamSlot(int slot) { s_stream_slot = slot; }

protected:
    void SetAction(Action action) { m_action = action; }
    void SetState(LcOpState *state) { m_state = state; }
    void SetPartition(LcOaPartition *partition) { m_partition = partition; }
    void SetSceneProps(const LcOpSceneProps *props) { m_scene_props = props; }

private:
    static int s_stream_slot;

    Action m_action;
    LcOpState *m_state;
    LcOaPartition *m_partition;
    const LcOpSceneProps *m_scene_props;
};
