// LcOpExportPlugin: the plug-in kind that writes something out of the
// current review - an image, an animation, a kit scene, a report.
//
// The kernel runs an export by name for scripts and automation (context
// eCAP_EXPORT_EXPLICIT, no progress); a host offers exports in its menus,
// the selection tree's context menu those with eCAP_EXPORT_CONTEXT_ITEM
// (context eCAP_EXPORT_CONTEXT_ITEM). The context argument of CanExport,
// Dialog and Export is the capability bit that says where the export was
// started. The class fixes the operations and their defaults - an export
// that implements nothing answers eEXPORT_UNIMPLEMENTED - and shows the
// exported file's name in the progress report while an export runs; the work
// itself is the subclass's.
//
// A host that builds a context menu calls BeginContext on every export it
// considers, offers those whose CanExport answers nonzero with their user
// string and context state, and calls EndContext on each when the menu
// closes.
#pragma once

#include "plugin/LcOpPlugin.h"

class LcOaPropertyVector;
class LcOpProgress;
class LcOpState;

class LcOpExportPlugin : public LcOpPlugin
{
public:
    // The bits of GetContextState that a menu reads.
    enum ContextState : unsigned
    {
        eCONTEXT_CHECKED = 0x1,
        eCONTEXT_RADIO = 0x2,
        eCONTEXT_DISABLED = 0x10,
        eCONTEXT_GRAYED = 0x20
    };

    static int IsA(const LcOpPlugin *plugin) { return plugin && plugin->GetType() == ePLUGIN_EXPORT; }

    LcOpExportPlugin() = default;
    LcOpExportPlugin(unsigned bits, const char *name, int version);
    LcOpExportPlugin(const LcOpExportPlugin &other) = default;
    LcOpExportPlugin &operator=(const LcOpExportPlugin &other) = default;
    void Init(unsigned bits, const char *name, int version);

    void GetUserString(LcUWideStringBuffer *out) { IGetUserString(out); }
    void GetFormatName(LcUWideStringBuffer *out) { IGetFormatName(out); }
    void GetFormatSuffix(LcUWideStringBuffer *out) { IGetFormatSuffix(out); }
    int CanExport(unsigned context, LcOpState *state) { return ICanExport(context, state); }
    int GetCurrentOptions(LcOaPropertyVector *options) { return IGetCurrentOptions(options); }
    int Dialog(unsigned context, LcOpState *state) { return IDialog(context, state); }
    void BeginContext(LcOpState *state) { IBeginContext(state); }
    unsigned GetContextState(LcOpState *state) { return IGetContextState(state); }
    void EndContext(LcOpState *state) { IEndContext(state); }
    int HelpExport() { return IHelpExport(); }

    void GetExportedFileName(LcUWideStringBuffer *out) const;
    void SetExportedFileName(const LcUWideString &name) { m_exported_file_name = name; }

    // Runs IExport with the progress report's working file name set to the
    // exported file name (or, when that is empty, to fileName when given),
    // and puts the report's own name back afterwards.
    ExportStatus Export(unsigned context, LcOpState *state, LcOpProgress *progress,
                        const LcUWideString *fileName);
    // The exported file name becomes fileName (which this form requires),
    // then IExportWithOptions runs; the progress report's name is not
    // touched.
    ExportStatus Export(unsigned context, LcOpState *state, LcOpProgress *progress,
                        const LcUWideString *fileName, const LcOaPropertyVector *options);

    // Component "LcOpExportPlugin"; starts LcOpPlugin.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    // The menu text [empty].
    virtual void IGetUserString(LcUWideStringBuffer *out);
    // The output format's name [empty].
    virtual void IGetFormatName(LcUWideStringBuffer *out);
    // The output files' suffix [empty].
    virtual void IGetFormatSuffix(LcUWideStringBuffer *out);
    // Whether the export is possible now [a model is loaded].
    virtual int ICanExport(unsigned context, LcOpState *state);
    // [eEXPORT_UNIMPLEMENTED]
    virtual ExportStatus IExport(unsigned context, LcOpState *state, LcOpProgress *progress,
                                 const LcUWideString *fileName);
    // [IExport; the options are ignored]
    virtual ExportStatus IExportWithOptions(unsigned context, LcOpState *state, LcOpProgress *progress,
                                            const LcUWideString *fileName, const LcOaPropertyVector *options);
    // Fills the options the export would use now [0, nothing filled].
    virtual int IGetCurrentOptions(LcOaPropertyVector *options);
    // Lets the user set the export up [0].
    virtual int IDialog(unsigned context, LcOpState *state);
    // A host is about to offer the export in a context menu [nothing].
    virtual void IBeginContext(LcOpState *state);
    // How the menu item is shown, ContextState bits [0].
    virtual unsigned IGetContextState(LcOpState *state);
    // The context menu is gone [nothing].
    virtual void IEndContext(LcOpState *state);
    // Shows help on the export [0].
    virtual int IHelpExport();

private:
    LcUWideString m_exported_file_name;
};
