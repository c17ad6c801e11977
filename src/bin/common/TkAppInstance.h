// TkAppInstance<App>: the one application object of a window program
// (LcTwApp, LcAmApp), reachable from the program's windows and callbacks
// while it lives.
#pragma once

template <class App>
class TkAppInstance
{
public:
    // The application object, null before it is made and once it is gone.
    static App *Instance() { return static_cast<App *>(s_instance); }

protected:
    // Only this base is recorded while the object is built and destroyed:
    // the object is not yet (or no longer) an App then, so it is cast to
    // one only when asked for.
    TkAppInstance() { s_instance = this; }
    ~TkAppInstance()
    {
        if (s_instance == this)
            s_instance = nullptr;
    }
    TkAppInstance(const TkAppInstance &) = delete;
    TkAppInstance &operator=(const TkAppInstance &) = delete;

private:
    static inline TkAppInstance *s_instance = nullptr;
};
