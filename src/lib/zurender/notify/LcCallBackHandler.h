#pragma once
// LcCallBackHandler: the host callback interface of the application-layer
// widget framework: the framework hands it kit session events (an entity
// leaving or entering a container, a rename, render progress) and asks it
// to pick a 3D point in the host's viewer for an editor. The defaults
// answer 7 (not handled) and 2 (no point).
struct _LtEntity;
struct LtData;
class QWidget;

class LcCallBackHandler
{
public:
    // What the framework calls back when a pick has written its point.
    using PickCallback = void (*)(const double *point);

    virtual ~LcCallBackHandler() = default;

    // entity, event kind and code, the event's data and value, and its
    // arguments: a block of kit typed values (LtData), in the event's
    // order. Answers the framework.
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
