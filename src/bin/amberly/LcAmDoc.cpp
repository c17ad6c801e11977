#include "LcAmDoc.h"

#include <QFileInfo>

#include "LcAmApp.h"
#include "LcAmMainFrame.h"
#include "LcAmView.h"
#include "variant/LcAuBstr.h"

const CLSID CLSID_LcAmDoc = {0x56FC2CD6, 0xB3CA, 0x45AE, {0xA2, 0x0E, 0x54, 0x15, 0x26, 0xAC, 0xAD, 0xB2}};
const char *const kLcAmDocClsidText = "{56FC2CD6-B3CA-45ae-A20E-541526ACADB2}";
const char *const kLcAmDocProgId = "TarnwickAmberly.Document";
const char *const kLcAmDocVersionedProgId = "TarnwickAmberly.Document.4";

namespace
{
// The title of a document without a name.
const char *const kNewDocumentName = "Amberly";
} // namespace

LcAmDoc::LcAmDoc(LcAmApp *app) : LcAuDispatchImpl<ILcAmDoc>(kILcAmDocTable), m_app(app)
{
    OnNewDocument();
}

void LcAmDoc::OnNewDocument()
{
    m_path.clear();
    m_title = QString::fromLatin1(kNewDocumentName);
    m_modified = false;
    m_animation_current = false;
}

void LcAmDoc::SetPathName(const QString &path, const QString &title)
{
    m_path = path;
    m_title = title;
}

HRESULT LcAmDoc::get_SRC(BSTR *result)
{
    *result = LcAuBstrFromAscii("NOTIMPL");
    return S_OK;
}

HRESULT LcAmDoc::put_SRC(BSTR value)
{
    const QString name = QString::fromStdString(LcAuNarrowBstr(value));
    // Cleared first, so that the new-document step asks nothing.
    m_modified = false;
    m_app->OnFileNew();
    return m_app->OpenDocumentFile(name) ? S_OK : E_FAIL;
}

HRESULT LcAmDoc::get_SRCAutoDelete(BSTR *)
{
    return E_NOTIMPL;
}

HRESULT LcAmDoc::put_SRCAutoDelete(BSTR value)
{
    // Opens as SRC does; the file is the caller's and is never deleted.
    return put_SRC(value);
}

HRESULT LcAmDoc::SetCurrentViewpoint(double x, double y, double z, double aspect, double axis_x,
                                     double axis_y, double axis_z, double angle, std::int32_t projection,
                                     double height_field)
{
    if (LcAmView *view = m_app->GetActiveView())
        view->SetCurrentViewpoint(x, y, z, aspect, axis_x, axis_y, axis_z, angle, projection, height_field);
    return S_OK;
}

HRESULT LcAmDoc::GetCurrentViewpoint(double *x, double *y, double *z, double *aspect, double *axis_x,
                                     double *axis_y, double *axis_z, double *angle, std::int32_t *projection,
                                     double *height_field)
{
    if (LcAmView *view = m_app->GetActiveView())
        view->GetCurrentViewpoint(x, y, z, aspect, axis_x, axis_y, axis_z, angle, projection, height_field);
    return S_OK;
}

HRESULT LcAmDoc::ShowViewer()
{
    if (LcAmMainFrame *frame = m_app->GetMainFrame()) {
        frame->hide();
        frame->show();
    }
    return S_OK;
}
