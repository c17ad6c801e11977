#pragma once
// LcUComponent: the registration record of every class with static state.
//
// Each component class owns one static LcUComponent. Its start-up is counted:
// the first Initialise writes "Init: name (info)" to the log and appends the
// record to the global component list kept by LcUError; the matching last
// Terminate writes "Term: ...", drops the component's error handlers and
// unlinks it. The record is a plain, constant-initialisable struct, so a
// static instance is usable before any constructor of the program has run.
//
// Components may be started on several threads at once. One started through
// BeginInitialise (or a Start scope) counts as starting until EndInitialise:
// meanwhile a start on another thread waits, so that no thread goes on to use
// a component whose dependencies and state are still being set up. The
// starting thread itself never waits, so a start that comes back to the
// component through its dependencies goes through.

class LcUComponent;

// An error handler: returns non-zero when it handled the post (the walk stops),
// zero to pass it on. `severity` is one of LcUError::Severity (or another value
// when a caller posted an unknown severity); `id` is -1 when the post has none.
typedef int (*LtUErrorHandler)(int severity, const LcUComponent *component, int id, const void *data,
                               const char *text);

class LcUComponent
{
public:
    // Counted start-up. Returns 1 when this call did the first initialisation
    // (the caller must then initialise its dependencies and its own state),
    // 0 when the component was already initialised (the count is raised only).
    int Initialise(const char *name, const char *info);

    // Initialise, after waiting while another thread is starting the
    // component. When it returns 1 the component counts as starting until
    // EndInitialise, which the caller calls once its dependencies and state
    // are set up.
    int BeginInitialise(const char *name, const char *info);
    void EndInitialise();

    // The start of a component for the scope of its Initialise: begins it
    // and, when this was the first start, ends it with the scope.
    class Start
    {
    public:
        Start(LcUComponent *component, const char *name, const char *info)
            : m_component(component), m_first(component->BeginInitialise(name, info))
        {}
        ~Start()
        {
            if (m_first)
                m_component->EndInitialise();
        }
        Start(const Start &) = delete;
        Start &operator=(const Start &) = delete;
        // 1 when this scope does the first start.
        int IsFirst() const { return m_first; }

    private:
        LcUComponent *m_component;
        int m_first;
    };

    // Returns 1 when this call took the count to zero (the caller must then
    // release its state and terminate its dependencies), else 0 (not
    // initialised, or still in use after the count was lowered).
    int Terminate();

    const char *GetName() const { return m_name; }
    const char *GetInfo() const { return m_info; }
    int IsInitialised() const { return m_count; }
    LcUComponent *GetNext() const { return m_next; }
    LcUComponent *GetPrev() const { return m_prev; }

private:
    friend class LcUError;

    // One handler registered for one id of this component, whatever the severity.
    struct IdHandler
    {
        IdHandler *m_next;
        int m_id;
        LtUErrorHandler m_handler;
    };

    // Exact, case-sensitive comparison with the component's name.
    int IsName(const char *name) const;
    // Clears the any-severity and per-severity handlers and frees the id handlers.
    void DeleteHandlers();

    const char *m_name = nullptr;
    const char *m_info = nullptr;
    int m_count = 0;
    LcUComponent *m_next = nullptr;
    LcUComponent *m_prev = nullptr;
    LtUErrorHandler m_any_handler = nullptr;
    LtUErrorHandler m_severity_handler[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    IdHandler *m_id_handlers = nullptr;
    // Between BeginInitialise's first start and EndInitialise: 1, and the
    // starting thread's mark.
    int m_starting = 0;
    const void *m_starter = nullptr;
};
