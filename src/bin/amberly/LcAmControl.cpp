/*
 * Create makes the control from its class id, keeps it through m_dispatch and then connects a sink
 * and a progress listener to the same object. Calls go out through InvokeId on m_dispatch, while
 * events come back through Sink::Invoke to the owner's callbacks. m_control and m_widget hold no
 * reference: they are valid only as long as m_dispatch keeps the object, so Destroy undoes the
 * connections before it lets that reference go. Without a created control, drawing and resizing do
 * nothing and the error text is empty.
 */
#include "LcAmControl.h"

#include <QWidget>

#include "classes/LcAuClassTable.h"
#include "control/tkControl.h"
#include "control/tkControlModule.h"
#include "variant/LcAuBstr.h"
#include "window/LcOmWindow.h"

const CLSID LcAmControl::kClsid = CLSID_tkControl;

// The event sink: a plain dispatch object that takes the three events the
// viewer handles by their dispatch ids and ignores the others.
class LcAmControl::Sink : public IDispatch
{
public:
    explicit Sink(LcAmControl *owner) : m_owner(owner) {}

    // Destroy calls this before it gives up its reference: if the control still holds the sink, a
    // late event finds no owner and Invoke returns at once instead of reaching into a dead
    // LcAmControl.
    void Disconnect() { m_owner = nullptr; }

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch)
            return E_NOINTERFACE;
        *out = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        // The count is copied to a local because m_refs is gone once the object has deleted
        // itself.
        std::uint32_t n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT GetIDsOfNames(const OLECHAR *const *, unsigned, DISPID *ids) override
    {
        if (ids)
            *ids = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    const LcAuMemberTable *GetTypeInfo() const override { return nullptr; }

    HRESULT Invoke(DISPID id, std::uint16_t, DISPPARAMS *params, VARIANT *, EXCEPINFO *, unsigned *) override
    {
        if (!m_owner)
            return S_OK;
        switch (id) {
        case kEventFileOpen:
            if (m_owner->m_on_file_open)
                m_owner->m_on_file_open();
            break;
        case kEventFileError: {
            int code = 0;
            if (params && params->cArgs >= 1) {
                // Arguments arrive last first, so the first declared one sits at cArgs - 1; with
                // three arguments that is rgvarg[2]. The code stays 0 when there is no argument,
                // or when it neither converts to VT_I4 nor is a reference to one.
                LcAuVariant i;
                const VARIANT &arg = params->rgvarg[params->cArgs - 1];
                if (VariantChangeType(&i, &arg, 0, VT_I4) >= 0)
                    code = i.lVal;
                else if (arg.vt == (VT_BYREF | VT_I4))
                    code = *arg.plVal;
            }
            if (m_owner->m_on_file_error)
                m_owner->m_on_file_error(code);
            break;
        }
        case kEventProgressError:
            // bHandled, the last argument (first in the array), is set false
            // so that the control handles the error itself.
            if (params && params->cArgs == 5) {
                VARIANT &handled = params->rgvarg[0];
                if (handled.vt == (VT_BYREF | VT_BOOL) && handled.pboolVal)
                    *handled.pboolVal = VARIANT_FALSE;
                else if (handled.vt == VT_BOOL)
                    handled.boolVal = VARIANT_FALSE;
            }
            break;
        default:
            break;
        }
        return S_OK;
    }

private:
    // Private, so that outside code can end the sink only through Release.
    ~Sink() override = default;
    LcAmControl *m_owner;
    // Starts at 1 for the creator: Create needs no AddRef after new, and Destroy gives this
    // reference back.
    std::uint32_t m_refs = 1;
};

LcAmControl::~LcAmControl()
{
    // Destroy tests its pointers, so this also works after an explicit Destroy or when Create
    // never ran.
    Destroy();
}

bool LcAmControl::Create(QWidget *parent, int width, int height)
{
    tkControlModule::Attach();
    void *p = nullptr;
    if (LcAuClassTable::CreateInstance(kClsid, IID_IDispatch, &p) != S_OK || !p)
        return false;
    m_dispatch = LcAmDispatch::Adopt(static_cast<IDispatch *>(p));
    void *control = nullptr;
    if (m_dispatch.Get()->QueryInterface(IID_ItkControl, &control) != S_OK) {
        m_dispatch = LcAmDispatch();
        return false;
    }
    m_control = static_cast<tkControl *>(static_cast<ItkControl5 *>(control));
    // The dispatch pointer keeps the object; this reference is not needed.
    m_control->Release();
    m_sink = new Sink(this);
    m_control->Advise(static_cast<IDispatch *>(m_sink), &m_cookie);
    // The listener captures this, so Destroy has to remove it while the control still exists.
    // m_on_progress is looked up at each call and may therefore be set after Create.
    m_control->SetProgressListener([this](int percent, const QString &message) {
        if (m_on_progress)
            m_on_progress(percent, message);
    });
    m_widget = m_control->CreateControlWindow(parent, width, height);
    if (!m_widget) {
        // A plain return would leave the sink and the listener connected, so the whole set-up is
        // taken back.
        Destroy();
        return false;
    }
    return true;
}

void LcAmControl::Destroy()
{
    // The order matters: listener and sink come off first, so that closing the window raises no
    // callbacks through them, and m_dispatch is emptied last, because m_control points to the
    // object it keeps alive.
    if (m_control) {
        m_control->SetProgressListener(nullptr);
        if (m_sink)
            m_control->Unadvise(m_cookie);
        m_control->DestroyControlWindow();
    }
    if (m_sink) {
        m_sink->Disconnect();
        m_sink->Release();
        m_sink = nullptr;
    }
    m_widget = nullptr;
    m_control = nullptr;
    m_dispatch = LcAmDispatch();
}

bool LcAmControl::SetSRC(const std::string &name) const
{
    return m_dispatch.InvokeId(kDispSRC, DISPATCH_PROPERTYPUT, {LcAuVariant::Str(name.c_str())}, nullptr);
}

bool LcAmControl::SetLocalisationCode(const std::string &code) const
{
    return m_dispatch.InvokeId(kDispLocalisationCode, DISPATCH_PROPERTYPUT, {LcAuVariant::Str(code.c_str())},
                               nullptr);
}

LcAmDispatch LcAmControl::GetState() const
{
    LcAuVariant v;
    // A failed call, an answer of another type and a null pointer all end as an empty object, so
    // callers have one case to test.
    if (!m_dispatch.InvokeId(kDispState, DISPATCH_PROPERTYGET, {}, &v) || v.vt != VT_DISPATCH || !v.pdispVal)
        return LcAmDispatch();
    return LcAmDispatch(v.pdispVal);
}

bool LcAmControl::SetSelectionBehaviour(std::int32_t behaviour) const
{
    return m_dispatch.InvokeId(kDispSelectionBehaviour, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(behaviour)},
                               nullptr);
}

std::int32_t LcAmControl::AnimationCommand(std::int32_t command) const
{
    LcAuVariant v, i;
    // v takes the answer in whatever type the control gives, i the same value as a 32-bit integer.
    // A failed conversion also returns 0, which callers cannot tell from a real answer of 0.
    if (!m_dispatch.InvokeId(kDispAnimationCommand, DISPATCH_METHOD, {LcAuVariant::I4(command)}, &v) ||
        VariantChangeType(&i, &v, 0, VT_I4) < 0)
        return 0;
    return i.lVal;
}

QString LcAmControl::GetFileErrorText() const
{
    if (!m_control || !m_control->GetFileErrorText().GetString())
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(m_control->GetFileErrorText().GetString()));
}

void LcAmControl::Draw(QPainter *painter, const QRect &bounds) const
{
    if (m_control)
        m_control->Draw(painter, bounds);
}

void LcAmControl::ResizeWindow(const QSize &size) const
{
    // A size with a width or height of 0 or less is skipped, and the window keeps the one it has.
    if (m_control && m_control->GetWindow() && !size.isEmpty())
        m_control->GetWindow()->resize(size);
}
