#pragma once
// LcApplication: the widget framework's one application object, made by
// LfInitialise and reached through LfApp. It owns the framework-wide state:
// the registers of frame, widget and dialog types, the lists of live
// frames, dialogs and widgets, the metrics table, the callback handlers,
// the font and the framework's kit entity; and it carries broadcasts to
// every live window of a kind and the framework's reports.
//
// Widgets are looked up by handle on every broadcast and validity test, so
// a hash from handle to list node sits beside the widget list; the list
// keeps the registration order that broadcasts follow.
#include "Api/LcFwTypes.h"
#include "Api/LcGenListHdlr.h"
#include "Api/LcRender.h"

#include <QPointer>
#include <QWidget>
#include <unordered_map>
#include <vector>

class LcApplicationWindow;
class LcApplicationData;
class LcCallBackHandler;
class LcDialogWindow;
class LcFrameWindow;
class LcWidget;
class LcPreviewManager;
struct _LtEntityClass;

// A registered type as GetAvailableObjects hands it out.
struct LtWinfo
{
    unsigned id;
    void (*create)(void);
    const char *name;
};

class LcApplication : public LcRender
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);

    static constexpr unsigned kMetricCount = 12;

    struct WindowRecord
    {
        void *object;
        QPointer<QWidget> window;
    };
    struct WidgetRecord
    {
        LcWidget *widget;
        QPointer<QWidget> window;
        int container;
        // 0 live, 2 being destroyed, 1 destroyed during a broadcast.
        int state;
    };
    struct TypeRecord
    {
        unsigned short id;
        void (*create)(void);
        char *name;
    };
    using MenuFunc = void *(*)(int);

    LcApplication();
    ~LcApplication() override;

    unsigned Initialise();
    unsigned Terminate();
    bool IsInitialised() const { return m_initialised != 0; }

    unsigned SetMetrics(unsigned index, int value);
    int GetMetrics(unsigned index) const;

    LcDialogWindow *DialogFromWinObject(void *window);
    LcFrameWindow *FrameFromWinObject(void *window);
    LcWidget *WidgetFromWinObject(void *window);
    int IsDialogValid(LcDialogWindow *dialog);
    int IsFrameValid(LcFrameWindow *frame);
    int IsWidgetValid(LcWidget *widget);
    unsigned AddDialog(LcDialogWindow *dialog);
    unsigned AddFrame(LcFrameWindow *frame);
    unsigned AddWidget(LcWidget *widget);
    unsigned DestroyDialog(LcDialogWindow *dialog);
    unsigned DestroyFrame(LcFrameWindow *frame);
    unsigned DestroyWidget(LcWidget *widget);
    // The destroy chain of a widget's window: during a broadcast the record
    // is marked and removed when the broadcast's widget pass ends. A
    // wrapping handle's window is forgotten too.
    void WidgetWindowDestroyed(LcWidget *widget);
    // The window a wrapping handle (type 17) stands for, which the
    // application made itself: WidgetFromWinObject finds the handle by it,
    // also once the window is being destroyed and weak pointers to it are
    // cleared. Null forgets the handle's window.
    void SetWrappedWindow(LcWidget *widget, const QWidget *window);

    unsigned RegisterObject(unsigned kind, unsigned short id, void (*create)(void), const char *name);
    void (*GetCreateObjectFunc(unsigned kind, unsigned short id))(void);
    int GetAvailableObjects(unsigned kind, LtWinfo **out);
    const char *GetObjectClassName(unsigned kind, unsigned id);
    unsigned RegisterMenuFunc(MenuFunc function);
    // A new menu (a QMenu holding one pop-up) the caller owns, or null.
    void *CreateMenu(int which);

    // The installed application data handler, else the default one.
    LcApplicationData *GetApplicationDataHandler() const { return m_appData ? m_appData : m_defaultAppData; }
    LcApplicationData *GetDefApplicationDataHandler() const { return m_defaultAppData; }
    // The shared preview of the windows that show none of their own.
    LcPreviewManager *GetPreviewManager() const { return m_previewManager; }
    // Installs a handler (not owned); the one installed before (null at
    // first).
    LcApplicationData *SetApplicationDataHandler(LcApplicationData *handler)
    {
        LcApplicationData *previous = m_appData;
        m_appData = handler;
        return previous;
    }

    LcCallBackHandler *GetCallBackHandler() const;
    LcCallBackHandler *GetDefCallBackHandler() const { return m_defaultCallBack; }
    LcCallBackHandler *SetCallBackHandler(LcCallBackHandler *handler);

    // Where the host keeps its log: the kit's diagnostics (session
    // notification 16) that no handler answers go there. None drops them.
    using LogOutput = void (*)(const char *text);
    void SetLogOutput(LogOutput output) { m_logOutput = output; }
    LogOutput GetLogOutput() const { return m_logOutput; }

    unsigned AddEntity(_LtEntity *parent, _LtEntity *entity);
    unsigned RemoveEntity(_LtEntity *parent, _LtEntity *entity);
    unsigned ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags);
    unsigned DeleteEntity(_LtEntity *entity, void *name);
    unsigned EntityChanged(_LtEntity *entity, unsigned flags);

    unsigned Notify(unsigned messageId, void *a, void *b, void *c);
    void *SetFont(void *font);
    void *GetFont() const { return m_font; }
    unsigned ProcessIdle();
    // Asks the callback handler to bring the host's controls up to date
    // (a framework window took the focus): its answer, or 0x40000082
    // before the start.
    unsigned UpdateControls();

    unsigned SendGenMsgToAllOfType(unsigned kinds, unsigned id, void *param0, void *param1, void *param2);
    unsigned SendEntityMsgToAllOfType(unsigned kinds, unsigned id, _LtEntityRef *ref, _LtEntity *entity,
                                      void *param1, void *param2);

    // 0x40000082 unless help is available (metric 7) and the application
    // window exists; then the pointer's help mode starts.
    unsigned InitiateOnlineHelp();
    LcApplicationWindow *GetApplicationWindow() const { return m_window; }
    // The windows of the live dialogs, frames and widgets, in registration
    // order.
    std::vector<QWidget *> LiveDialogWindows() const;
    std::vector<QWidget *> LiveFrameWindows() const;
    std::vector<QWidget *> LiveWidgetWindows() const;

    _LtEntity *GetEntityRep() const { return m_entity; }
    int WidgetCount() const { return m_widgets ? m_widgets->Count() : 0; }

protected:
    int RenderOnCallingThread() const override { return m_metrics ? m_metrics[6] : 0; }

private:
    // Destroys handles and shows the help pop-up with the lists' own state.
    friend class LcApplicationFriend;

    using WindowList = LcGenListHdlr<WindowRecord>;
    using WidgetList = LcGenListHdlr<WidgetRecord>;
    using TypeList = LcGenListHdlr<TypeRecord>;
    using MenuList = LcGenListHdlr<MenuFunc>;

    unsigned AddWindow(WindowList *list, void *object, QWidget *window, const char *who);
    WindowList::Node *FindWindow(WindowList *list, const void *object) const;
    void RemoveWidgetNode(WidgetList::Node *node);
    TypeList *Register(unsigned kind) const;
    unsigned Report(unsigned argument, const char *who);
    unsigned RegisterBuiltInTypes();
    unsigned Broadcast(unsigned kinds, unsigned id, void *record);

    int *m_metrics = nullptr;
    void *m_font = nullptr;
    TypeList *m_dialogTypes = nullptr;
    TypeList *m_frameTypes = nullptr;
    TypeList *m_widgetTypes = nullptr;
    MenuList *m_menuFuncs = nullptr;
    WindowList *m_dialogs = nullptr;
    WindowList *m_frames = nullptr;
    WidgetList *m_widgets = nullptr;
    LcPreviewManager *m_previewManager = nullptr;
    std::unordered_map<const LcWidget *, WidgetList::Node *> m_widgetIndex;
    // The windows of the wrapping handles by handle. The addresses are
    // compared only, never used: a window may be gone already.
    std::unordered_map<LcWidget *, const void *> m_wrappedWindows;
    int m_broadcastRunning = 0;
    _LtEntityClass *m_entityClass = nullptr;
    _LtEntity *m_entity = nullptr;
    int m_initialised = 0;
    LcCallBackHandler *m_defaultCallBack = nullptr;
    LcApplicationData *m_defaultAppData = nullptr;
    LcApplicationData *m_appData = nullptr;
    LcCallBackHandler *m_hostCallBack = nullptr;
    LogOutput m_logOutput = nullptr;
    LcApplicationWindow *m_window = nullptr;
};

// Start and end of the framework, and the host's idle call.
unsigned LfInitialise(unsigned flags);
unsigned LfTerminate();
LcApplication *LfApp();
unsigned LfIdle();
// The window object of a window: here the window is its own object. Null
// without an application or for null.
void *LfGetTempWinObject(void *window);
