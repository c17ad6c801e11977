#pragma once
// LcCallBackHandler: the host's callback interface of the widget framework.
// The framework hands it kit session events first (an entity leaving or
// entering a container, a rename, render progress, questions) and asks it
// to pick a 3D point in the host's viewer for an editor. The defaults
// answer 7 (not handled: the framework answers itself) and 2 (no point).
//
// It also makes the new entities a handler's OnNew asks for, one operation
// per kind: the defaults make plain materials, light studios, schemes and
// directories; a light is asked for in the new-light dialog; the other
// kinds chosen in a dialog (shaders and the shader-backed kinds) answer
// null here.
struct _LtEntity;
struct _LtEntityMask;
struct LtData;
class QWidget;

class LcCallBackHandler
{
public:
    // What the framework calls back when a pick has written its point.
    using PickCallback = void (*)(const double *point);

    virtual ~LcCallBackHandler() = default;

    virtual _LtEntity *NewLight(void *parent);
    virtual _LtEntity *NewMaterial(void *parent);
    virtual _LtEntity *NewLightStudio(void *parent);
    virtual _LtEntity *NewScheme(void *parent);
    // A directory for the kinds entity holds; null when they cannot be read.
    virtual _LtEntity *NewDirectory(void *parent, _LtEntity *entity);
    virtual _LtEntity *NewShader(void *parent, _LtEntityMask *kinds);
    // The remote object of the kit's remote-call module, when that module
    // runs; else null.
    virtual _LtEntity *NewRPCObject(void *parent);
    // A session view on the display driver over a copy of the current
    // session view's view, or over a new view when there is none.
    virtual _LtEntity *NewSessionView(void *parent);
    // The colour dialog opened on in (at 8 bits a channel): out gets the
    // chosen colour, or the opening one when cancelled; 0.
    virtual unsigned SelectColour(void *parent, const double in[3], double out[3]);
    // Asked by LcApplication::UpdateControls; 0.
    virtual unsigned UpdateControls() { return 0; }
    // The host places and sets up the shared preview frame before a window
    // refreshes through it; 0.
    virtual unsigned ConfigureAppPreview(class LcFrameWindow *frame, class LcWidgetPreview *preview,
                                         int flags)
    {
        (void)frame, (void)preview, (void)flags;
        return 0;
    }
    virtual unsigned RemoveEntity(_LtEntity *) { return 0x40000002; }
    virtual unsigned ApplyEntity(_LtEntity *) { return 0x40000002; }
    virtual unsigned ShowEntityUsage(_LtEntity *) { return 0x40000002; }
    // Stage 0 opens a progress: 0 means the host shows it; the default 2
    // lets the framework show its own.
    virtual unsigned ProgressHandler(unsigned stage, double value)
    {
        (void)stage, (void)value;
        return 2;
    }
    virtual unsigned ProgressContext(const char *text, int flag)
    {
        (void)text, (void)flag;
        return 2;
    }
    virtual unsigned GetEntityUsage(_LtEntity **out)
    {
        (void)out;
        return 0x40000002;
    }
    // 1 for the colour message of statics (312), else 0.
    virtual int IsWindowsMessageHandled(long message) { return message == 312 ? 1 : 0; }
    virtual long ProcessWindowsMessage(long kind, unsigned context, long window)
    {
        (void)kind, (void)context, (void)window;
        return 0;
    }
    virtual int RemoveTrailingWhiteSpacesFromEntityNames() { return 0; }
    // Whether a string id names a kit message (nonzero) or a resource
    // string (0).
    virtual int StringIDIsUserMesgOrResource(int id)
    {
        (void)id;
        return 0;
    }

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
