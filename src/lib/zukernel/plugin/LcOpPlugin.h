// LcOpPlugin: the base of every extension point of the review kernel.
//
// A plug-in has a kind (PluginType), capability bits (Caps), an internal
// name that keys its options section, string table and configuration file,
// a version, a display name, typed parameters that users edit and the
// settings store keeps, help, and an activation count. Each kind adds its own
// virtual operations after the base ones; callers reach the protected "I"
// operations through the public non-virtual wrappers of the same name.
//
// The plug-in database registers and owns every plug-in for the life of the
// process. The process-wide application callbacks (cross-reference
// resolution, help, the enable-list dialog) are plain statics that the
// application sets at start-up on the user-interface thread.
#pragma once

#include "property/LcOaPropertyVector.h"
#include "state/LcOpPluginEnum.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"

class LcOaData;
class LcOaNameDict;
class LcOpConfigParser;
class LcOpRegistryEnableList;
class LcOpState;
class LcUComponent;
class LcUStringBuffer;
class LcUWideStringBuffer;

class LcOpPlugin : public LcOpPluginEnum
{
public:
    enum PluginType
    {
        ePLUGIN_SCENE = 0,
        ePLUGIN_SET = 1,
        ePLUGIN_EXPORT = 2,
        ePLUGIN_POLICY = 3,
        ePLUGIN_PROPERTY = 4,
        ePLUGIN_COLLIDOR = 5,
        ePLUGIN_COLLIDOR_REPORT = 6,
        ePLUGIN_COMMENT = 7,
        ePLUGIN_GUI = 8,
        ePLUGIN_VISTREL = 9,
        ePLUGIN_SELECTION_TREE = 10,
        ePLUGIN_PROPERTY2 = 11,
        ePLUGIN_CHRONEL = 12,
        ePLUGIN_ANIM_SEQ_FACTORY = 13,
        ePLUGIN_VIEW_RENDERER_FACTORY = 14,
        ePLUGIN_MULTI_PROPERTY = 15,
        ePLUGIN_IMAGE_FORMAT = 16,
        ePLUGIN_ANIM_FORMAT = 17,
        ePLUGIN_INPUT = 18,
        ePLUGIN_RULE = 19
    };

    // Bits below 0x1000000 are read only by one kind, so equal values of
    // different kinds do not conflict.
    enum Caps : unsigned
    {
        eCAP_LOAD = 0x1,
        eCAP_SAVE = 0x2,
        eCAP_LOAD_PROGRESS = 0x4,
        // The plug-in's save takes the progress object.
        eCAP_SAVE_PROGRESS = 0x8,
        eCAP_RESOLVE_XREFS = 0x10,
        eCAP_DONT_CACHE = 0x200,
        eCAP_SCENE_XREFS = 0x400,
        eCAP_INITIAL_VIEW = 0x800,
        eCAP_EXPORT_PROGRESS = 0x1,
        eCAP_EXPORT_EXPLICIT = 0x2,
        eCAP_EXPORT_CONTEXT_ITEM = 0x4,
        eCAP_EXPORT_TO_FILE = 0x80,
        eCAP_EXPORT_TOOL = 0x100,
        eCAP_EXPORT_DIALOG = 0x200,
        eCAP_PROPERTY_NAME = 0x1,
        eCAP_PROPERTY_TEXT = 0x2,
        eCAP_COLLIDOR_IGNORE = 0x1,
        eCAP_COLLIDOR_IGNORE_SLOW = 0x2,
        eCAP_COMMENT_IMAGELIST = 0x1,
        eCAP_COMMENT_POSITION = 0x2,
        eCAP_COMMENT_BOUNDS = 0x4,
        eCAP_IGNORE_LOAD_ERROR = 0x2000000,
        eCAP_NO_DELAY = 0x10000000,
        eCAP_CUSTOM_OPTION = 0x20000000,
        eCAP_NO_USER_PARAMS = 0x40000000
    };

    // Every value but eXREF_RESOLVED is a failure to resolve.
    enum XrefStatus
    {
        eXREF_RESOLVED = 0,
        eXREF_FAILED = 1,
        eXREF_NOT_FOUND = 2,
        eXREF_UNRESOLVED = 3
    };

    enum ResolveAction
    {
        eRESOLVE_CALLBACK = 0,
        eRESOLVE_CALLBACK_ONLY = 1, // acts as eRESOLVE_CALLBACK
        eRESOLVE_DEFAULT_FIRST = 2
    };

    using ActivateCB = void (*)(int active, void *data);
    using ResolveXRefCB = XrefStatus (*)(const unsigned short *documentName, const LcUWideString &baseName,
                                         LcUWideString *reference, int noDownload, void *data);
    using EnableListDialogCB = void (*)(LcOpRegistryEnableList *list, const unsigned short *title,
                                        void *data);
    using HelpCB = void (*)(const unsigned short *helpFile, int context, void *data);

    LcOpPlugin();
    LcOpPlugin(const LcOpPlugin &other) = default;
    LcOpPlugin &operator=(const LcOpPlugin &other) = default;
    void Init(PluginType type, unsigned bits, const char *name, int version);

    virtual int IsFilePlugin() const;
    virtual int IsScenePropsPlugin() const;
    virtual ~LcOpPlugin();
    // Takes the display name, parameters and help of a configuration file.
    virtual void SetDefaultConfig(const LcOpConfigParser *parser);
    virtual void PostLoadPlugin();
    virtual int Activate();
    virtual int Deactivate();

    PluginType GetType() const { return m_type; }
    unsigned GetCapBits() const { return m_cap_bits; }
    const char *GetName() const { return m_name.GetString(); }
    int GetVersion() const { return m_version; }
    int IsActive() const { return m_activation_count > 0; }
    int GetActivationCount() const { return m_activation_count; }
    void GetDisplayName(LcUWideStringBuffer *out) { IGetDisplayName(out); }
    ActivateCB GetActivateCB(void **data) const;
    void SetActivateCB(ActivateCB callback, void *data);

    void AppInitialising() { IAppInitialising(); }
    void AppTerminating() { IAppTerminating(); }
    void StateCreated(LcOpState *state) { IStateCreated(state); }
    void StateDestroyed(LcOpState *state) { IStateDestroyed(state); }
    int ExecuteCommand(long command, long subcommand, void *in1, void *in2, void **out)
    {
        return IExecuteCommand(command, subcommand, in1, in2, out);
    }
    int HelpParameters() { return IHelpParameters(); }
    int GetNumParameters() const { return IGetNumParameters(); }
    const unsigned short *GetParameter(int index, LcOaData *value) { return IGetParameter(index, value); }
    void GetParameterId(int index, LcUStringBuffer *id) { IGetParameterId(index, id); }
    int GetParameterEnabled(int index, LcOaData *value) { return IGetParameterEnabled(index, value); }
    int SetParameter(int index, const LcOaData &value) { return ISetParameter(index, value); }
    int HasCustomOption() const { return (m_cap_bits & eCAP_CUSTOM_OPTION) != 0; }
    void DoCustomOption();

    // Activation: the first Ref activates (the count rises only when
    // Activate succeeds); the last Unref deactivates.
    void Ref();
    void Unref();

    // Parameters as named properties, names taken from dict.
    LcOaProperty GetParameter(int index, LcOaNameDict *dict);
    int GetParameters(LcOaPropertyVector *out, LcOaNameDict *dict);
    int SetParameter(const LcOaProperty &property);
    int SetParameters(const LcOaPropertyVector &properties);

    const LcOaPropertyVector &GetParameterVector() const { return m_parameters; }
    const LcUWideString &GetHelpFile() const { return m_help_file; }
    int GetHelpContext() const { return m_help_context; }

    // Component "LcOpPlugin"; starts the review state.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    static void SetResolveXRefCB(ResolveXRefCB callback, ResolveAction action, void *data);
    static ResolveXRefCB GetResolveXRefCB(ResolveAction *action, void **data);
    // The built-in search for a referenced file (see LcOpXrefResolver).
    static XrefStatus ResolveXRefDefault(const unsigned short *documentName, const unsigned short *baseName,
                                         LcUWideString *reference);
    // The application's resolution: its callback, the built-in search, or
    // both in the order the callback's action asks.
    static XrefStatus ResolveXRefApp(const unsigned short *documentName, const unsigned short *baseName,
                                     LcUWideString *reference, int noDownload);
    // The application's resolution of a local document's reference, or of
    // a remote document's reference already confined to its origin; the
    // plug-in database installs it as the resolver's hook.
    static int ResolveXRefHook(const unsigned short *documentName, const unsigned short *baseName,
                               LcUWideString *reference, int noDownload);

    static void SetEnableListDialogCB(EnableListDialogCB callback, void *data);
    static EnableListDialogCB GetEnableListDialogCB(void **data);
    static void InvokeEnableListDialog(LcOpRegistryEnableList *list, const unsigned short *title);

    static void SetHelpCB(HelpCB callback, void *data);
    static HelpCB GetHelpCB(void **data);
    static int InvokeHelp(const unsigned short *helpFile, int context);

protected:
    LcOpPlugin(PluginType type, unsigned bits, const char *name, int version);

    virtual void IAppInitialising();
    virtual void IAppTerminating();
    virtual void IStateCreated(LcOpState *state);
    virtual void IStateDestroyed(LcOpState *state);
    virtual void IDoCustomOption();
    virtual int IExecuteCommand(long command, long subcommand, void *in1, void *in2, void **out);
    virtual int IHelpParameters();
    virtual int IGetNumParameters() const;
    virtual const unsigned short *IGetParameter(int index, LcOaData *value);
    virtual void IGetParameterId(int index, LcUStringBuffer *id);
    virtual int IGetParameterEnabled(int index, LcOaData *value);
    virtual int ISetParameter(int index, const LcOaData &value);
    virtual void IGetDisplayName(LcUWideStringBuffer *out);

    // The text of key "<internal name>_res_<number>" of the string tables;
    // null when there is none.
    const unsigned short *LookupResourceString(int number) const;

    LcOaPropertyVector &EditParameters() { return m_parameters; }

private:
    PluginType m_type = ePLUGIN_GUI;
    unsigned m_cap_bits = 0;
    LcUString m_name;
    int m_version = 0;
    int m_activation_count = 0;
    LcUWideString m_display_name;
    LcOaPropertyVector m_parameters;
    LcUWideString m_help_file;
    int m_help_context = -1;
    ActivateCB m_activate_cb = nullptr;
    void *m_activate_data = nullptr;
};
