// LcAmDoc: the viewer's one document. It holds no model of its own: its
// path name (a file or an address) is what the view hands to the control,
// its title is what the frame shows, and m_animation_current says whether
// the saved view last applied from the saved-viewpoints menu is an
// animation (the play, pause and stop commands follow the control only
// then). Through ILcAmDoc other programs open documents in the viewer, set
// and read its viewpoint and show its window.
#pragma once

#include <QString>

#include "ILcAmDoc.h"
#include "dispatch/LcAuDispatchImpl.h"

class LcAmApp;

// The document's class identifier and programmatic identifiers.
extern const CLSID CLSID_LcAmDoc;
extern const char *const kLcAmDocClsidText;
extern const char *const kLcAmDocProgId;
extern const char *const kLcAmDocVersionedProgId;

class LcAmDoc : public LcAuDispatchImpl<ILcAmDoc>
{
public:
    explicit LcAmDoc(LcAmApp *app);

    // A new, empty document: no path, the title of a new document, the
    // animation flag cleared.
    void OnNewDocument();
    void SetPathName(const QString &path, const QString &title);
    const QString &GetPathName() const { return m_path; }
    const QString &GetTitle() const { return m_title; }
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }

    bool m_animation_current = false;

    // ILcAmDoc.
    HRESULT get_SRC(BSTR *result) override;
    HRESULT put_SRC(BSTR value) override;
    HRESULT get_SRCAutoDelete(BSTR *result) override;
    HRESULT put_SRCAutoDelete(BSTR value) override;
    HRESULT SetCurrentViewpoint(double x, double y, double z, double aspect, double axis_x, double axis_y,
                                double axis_z, double angle, std::int32_t projection,
                                double height_field) override;
    HRESULT GetCurrentViewpoint(double *x, double *y, double *z, double *aspect, double *axis_x,
                                double *axis_y, double *axis_z, double *angle, std::int32_t *projection,
                                double *height_field) override;
    HRESULT ShowViewer() override;

private:
    ~LcAmDoc() override = default;

    LcAmApp *m_app;
    QString m_path;
    QString m_title;
    bool m_modified = false;
};
