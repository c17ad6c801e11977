// The six adaptor kinds over LcOiePluginImpl. Each answers its kernel
// class's own operations by calling the plug-in's kind interface; the
// property kinds and the selection-tree kind add the wrappers their calls
// hand over. No answer of a kind interface is checked except where noted:
// the kernel takes what the out arguments hold (a flag not set is false, a
// text not set is empty).
#pragma once

#include "adaptor/LcOiePluginImpl.h"
#include "path/LcOaTempPath.h"
#include "string/LcUWideString.h"

class LcOpProgress;
class LcOieSelectionTreeInterface;

// Export kind: the plug-in writes the exported file itself.
class LcOieExportPlugin : public LcOiePluginImpl<LcOmExportPlugin>
{
public:
    static LcOieExportPlugin *CreateFromAutomation(IDispatch *plugin);
    ~LcOieExportPlugin() override;
    Kind GetKind() const override { return eKIND_EXPORT; }
    // The running export's progress object (null when it has none).
    HRESULT GetProgressTearOff(IDispatch **out);

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    void IGetFormatName(LcUWideStringBuffer *out) override;
    void IGetFormatSuffix(LcUWideStringBuffer *out) override;
    int ICanExport(unsigned context, LcOpState *state) override;
    ExportStatus IExport(unsigned context, LcOpState *state, LcOpProgress *progress,
                         const LcUWideString *fileName) override;
    int IDialog(unsigned context, LcOpState *state) override;
    void IBeginContext(LcOpState *state) override;
    void IEndContext(LcOpState *state) override;
    int IHelpExport() override;

private:
    LcOieExportPlugin(unsigned caps, const char *name, int version);
    friend class LcOieAdaptor;

    LcOpProgress *m_progress = nullptr;
    LcAuPtr<IDispatch> m_progress_wrapper;
};

// Interference-test ignore rule.
class LcOieCollidorPlugin : public LcOiePluginImpl<LcOmCollidorPlugin>
{
public:
    static LcOieCollidorPlugin *CreateFromAutomation(IDispatch *plugin);
    ~LcOieCollidorPlugin() override = default;
    Kind GetKind() const override { return eKIND_COLLIDOR; }

    // The description the first call got, every time (later answers of the
    // plug-in are not used).
    void GetDescription(LcUWideString *out) override;
    void BeginTest() override;
    void EndTest() override;
    // 1 when the plug-in asks to ignore the interference; a missing fragment
    // or wrapper is not asked about and keeps the interference (0).
    int Ignore(LcOaFragment *first, LcOaFragment *second, LcOpState *state) override;

private:
    LcOieCollidorPlugin(unsigned caps, const char *name, int version);
    friend class LcOieAdaptor;

    LcUWideString m_description;
    bool m_description_set = false;
};

// The work path and its wrapper that the property kinds hand over.
class LcOiePathTearOff
{
public:
    LcOiePathTearOff();
    ~LcOiePathTearOff();
    // Fills the work path from `link` (emptied for null) and hands out the
    // path wrapper under `state`'s read-only lock; null when none can be
    // made.
    LcAuPtr<IDispatch> Get(const LcOaPathLink *link, LcOpState *state);
    // The path wrapper over the work path as it stands (not refilled).
    LcAuPtr<IDispatch> Current(LcOpState *state);
    // Current's wrapper handed to `out` (when given); E_FAIL when none.
    HRESULT HandOut(LcOpState *state, IDispatch **out);
    LcOaTempPath *GetPath() { return m_path; }

private:
    LcOaTempPath *m_path;
    LcAuPtr<IDispatch> m_wrapper;
};

// Property-page kind: takes over an attribute's page with text or
// properties.
class LcOiePropertyPlugin : public LcOiePluginImpl<LcOmPropertyPlugin>
{
public:
    static LcOiePropertyPlugin *CreateFromAutomation(IDispatch *plugin);
    ~LcOiePropertyPlugin() override;
    Kind GetKind() const override { return eKIND_PROPERTY; }
    HRESULT GetPathTearOff(IDispatch **out);

protected:
    // The plug-in's tkECanTake number unchanged; 0 (the kernel's own page)
    // when it sets nothing.
    int IHandlesAttribute(const LcOaAttribute *attribute, const LcOaPathLink *path,
                          LcOpState *state) override;
    LcUWideString IClassUserName(const LcOaAttribute *attribute, const LcOaPathLink *path,
                                 LcOpState *state) override;
    LcUWideString IContentsText(const LcOaAttribute *attribute, const LcOaPathLink *path, LcOpState *state,
                                int &showSheet) override;
    void IContentsProperties(LcOaPropertyVector *properties, const LcOaAttribute *attribute,
                             const LcOaPathLink *path, LcOpState *state, int &showSheet) override;

private:
    LcOiePropertyPlugin(unsigned caps, const char *name, int version);
    friend class LcOieAdaptor;

    struct Wrappers;
    void MakeWrappers(const LcOaAttribute *attribute, const LcOaPathLink *path, LcOpState *state,
                      Wrappers *out);

    LcOiePathTearOff m_path;
};

// Property-2 kind: adds a page of the plug-in's own to items.
class LcOiePropertyPlugin2 : public LcOiePluginImpl<LcOmPropertyPlugin2>
{
public:
    static LcOiePropertyPlugin2 *CreateFromAutomation(IDispatch *plugin);
    ~LcOiePropertyPlugin2() override;
    Kind GetKind() const override { return eKIND_PROPERTY2; }
    HRESULT GetPathTearOff(IDispatch **out);

protected:
    void IGetClassUserName(LcUWideStringBuffer *out) override;
    void IName(LcUWideStringBuffer *out, const LcOaAttribute *attribute, const LcOaPathLink *path,
               LcOpState *state) override;
    void IGetClassName(LcUStringBuffer *out) override;
    void IProps(LcOaPropertyVector *properties, const LcOaAttribute *attribute, const LcOaPathLink *path,
                LcOpState *state) override;
    int ICanAdd(const LcOaPathLink *path, LcOpState *state) override;

private:
    LcOiePropertyPlugin2(unsigned caps, const char *name, int version);
    friend class LcOieAdaptor;

    LcOiePathTearOff m_path;
};

// Materials-module kind.
class LcOieVistrelPlugin : public LcOiePluginImpl<LcOmVistrelPlugin>
{
public:
    static LcOieVistrelPlugin *CreateFromAutomation(IDispatch *plugin);
    ~LcOieVistrelPlugin() override = default;
    Kind GetKind() const override { return eKIND_VISTREL; }

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    void IGetDescription(LcUWideStringBuffer *out) override;
    void IApply(const LcOaPartition *partition, LcOpState *state, unsigned flags) override;

private:
    LcOieVistrelPlugin(unsigned caps, const char *name, int version);
    friend class LcOieAdaptor;
};

// Selection-tree kind: its trees are LcOieSelectionTreeInterface objects.
class LcOieSelectionTreePlugin : public LcOiePluginImpl<LcOmSelectionTreePlugin>
{
public:
    static LcOieSelectionTreePlugin *CreateFromAutomation(IDispatch *plugin);
    ~LcOieSelectionTreePlugin() override = default;
    Kind GetKind() const override { return eKIND_SELECTION_TREE; }
    // The notification masks of the trees it makes: with the current
    // selection (0x40000) for a non-zero flag of ICreateInterface, without
    // for zero.
    static constexpr unsigned kMaskWithSelection = 0x378000;
    static constexpr unsigned kMaskWithoutSelection = 0x338000;

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    LcOpSelectionTreeInterface *ICreateInterface(LcOpState *state, int selectionParts) override;

private:
    LcOieSelectionTreePlugin(unsigned caps, const char *name, int version);
    friend class LcOieAdaptor;
};
