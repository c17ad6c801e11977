#pragma once
// LcCallBackHandler: the host's callback interface of the widget framework.
// The framework hands it kit session events first (an entity leaving or
// entering a container, a rename, render progress, questions) and asks it
// to pick a 3D point in the host's viewer for an editor. The defaults
// answer 7 (not handled: the framework answers itself) and 2 (no point).
struct _LtEntity;
struct LtData;
class QWidget;

class LcCallBackHandler
{
public:
    // What the framework calls back when a pick has written its point.
    using PickCallback = void (*)(const double *point);

    virtual ~LcCallBackHandler() = default;

    // entity, event kind and code, the event's text, its answer record and
    // its arguments (kit typed values, in the event's order). Any answer
    // but 7 is the framework's answer to the kit.
    virtual int SessionNotifyHandler(_LtEntity *entity, unsigned kind, unsigned code, void *data,
                                     LtData *value, char *arguments)
    {
        (void)entity, (void)kind, (void)code, (void)data, (void)value, (void)arguments;
        return 7;
    }
    // Picks a point for the editor whose window is given; 0 when point was
    // written, 2 when nothing was picked.
    virtual int Pick3DPoint(QWidget *window, double *point, PickCallback callback)
    {
        (void)window, (void)point, (void)callback;
        return 2;
    }
};
