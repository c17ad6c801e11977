// The control's property page: fields loaded from the control, edits that
// mark the page dirty, Apply writing every field back, and the
// property-change connection that keeps the fields current.
#include "proppage/tkControlProp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <atomic>
#include <new>

#include "control/tkControl.h"
#include "control/tkControlModule.h"
#include "proppage/tkControlPropLayout.h"
#include "text/LcOmResourceModule.h"
#include "variant/LcAuBstr.h"

namespace
{
std::atomic<int> g_live{0};

// The texts the page shows when the string tables have none.
constexpr char16_t kTitle[] = u"Tarnwick Control";
constexpr char16_t kHelpFile[] = u"TarnwickControlHelp";
constexpr char16_t kDocText[] = u"TarnwickControlDS";

// A function-local static is built on first use, so it does not depend on the order in which
// static objects are initialised. Until SetHelpOpener fills it, Help falls back to the desktop's
// handler.
tkControlProp::HelpOpener &Opener()
{
    static tkControlProp::HelpOpener opener;
    return opener;
}

QString FromBstr(BSTR text)
{
    // A null BSTR counts as an empty string. Below, the explicit length keeps any embedded null
    // characters, which a search for the terminator would cut off.
    if (!text)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), qsizetype(SysStringLen(text)));
}

BSTR ToBstr(const QString &text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), unsigned(text.size()));
}

// The numbered text of the control's resource module, or the shipped one.
BSTR PageString(unsigned number, const char16_t *fallback)
{
    // The resource module is opened once, at the first call, and shared by later ones. Both
    // branches below allocate a new BSTR, which the caller must free.
    static const LcOmResourceModule module("zucontrol");
    const unsigned short *text = module.FindString(number);
    return text ? SysAllocString(text) : SysAllocString(fallback);
}

// Registers the page's creator with the module when the library loads.
const bool kCreatorSet = [] {
    tkControlModule::SetCreator(CLSID_tkControlProp, tkControlProp::CreateInstance);
    return true;
}();
} // namespace

tkControlProp::tkControlProp() : LcAuDispatchImpl<IPropertyNotifySink>(kIPropertyNotifySinkTable)
{
    ++g_live;
}

tkControlProp::~tkControlProp()
{
    Disconnect();
    // The pointer may be null here, when no window was made or it is already gone; deleting null
    // does nothing.
    delete m_window.data();
    --g_live;
}

HRESULT tkControlProp::CreateInstance(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    auto *page = new (std::nothrow) tkControlProp();
    if (!page)
        return E_OUTOFMEMORY;
    // The new page starts with one reference and a successful query adds the caller's. Releasing
    // the first one leaves the caller as sole owner, or destroys the page when the interface is
    // refused.
    HRESULT hr = page->QueryInterface(iid, out);
    page->Release();
    return hr;
}

int tkControlProp::GetLiveCount()
{
    return g_live.load();
}

void tkControlProp::SetHelpOpener(HelpOpener opener)
{
    Opener() = std::move(opener);
}

HRESULT tkControlProp::QueryInterface(REFIID iid, void **out)
{
    // The dispatch base knows only the notification sink, so the page interface is answered here.
    // The cast selects the right base subobject.
    if (out && iid == IID_IPropertyPage) {
        *out = static_cast<IPropertyPage *>(this);
        AddRef();
        return S_OK;
    }
    return LcAuDispatchImpl<IPropertyNotifySink>::QueryInterface(iid, out);
}

// Both inherited interfaces declare the reference methods; forwarding them to the dispatch base
// gives the object a single count, whichever interface a caller holds.
std::uint32_t tkControlProp::AddRef()
{
    return LcAuDispatchImpl<IPropertyNotifySink>::AddRef();
}

std::uint32_t tkControlProp::Release()
{
    return LcAuDispatchImpl<IPropertyNotifySink>::Release();
}

HRESULT tkControlProp::SetPageSite(IPropertyPageSite *site)
{
    if (!site) {
        m_site = LcAuPtr<IPropertyPageSite>();
        return S_OK;
    }
    if (m_site)
        return E_UNEXPECTED;
    m_site = LcAuPtr<IPropertyPageSite>(site);
    return S_OK;
}

HRESULT tkControlProp::Activate(QWidget *parent, const QRect *rect, int)
{
    // A page already active is refused, so the control is never advised twice with the first
    // cookie lost.
    if (m_window)
        return E_UNEXPECTED;
    const tkControlPropLayout *layout = tkControlPropLayout::Find(tkControlPropLayout::kDialogId);
    if (!layout)
        return E_UNEXPECTED;
    // Stays false until the fields hold the control's values, so OnFieldEdited ignores signals
    // raised while the page is being built.
    m_filled = false;
    m_window = layout->Create(parent);
    if (rect)
        m_window->setGeometry(*rect);
    // The window is the context object of these connections, so they end with it. textChanged also
    // fires for setText from code, which is why LoadField raises m_loading.
    for (int id : {tkControlPropLayout::kSourceEdit, tkControlPropLayout::kLocalisationEdit})
        QObject::connect(Edit(id), &QLineEdit::textChanged, m_window, [this] { OnFieldEdited(); });
    // clicked, unlike toggled, is not emitted by setChecked, so loading the box raises no edit.
    QObject::connect(Check(), &QCheckBox::clicked, m_window, [this] { OnFieldEdited(); });
    // The "..." button is taken and does nothing: the source is typed.
    if (auto *browse =
            m_window->findChild<QPushButton *>(QString::number(tkControlPropLayout::kBrowseButton)))
        QObject::connect(browse, &QPushButton::clicked, m_window, [] {});

    // Only the first object is edited, however many were set. If it does not answer ItkControl,
    // m_control stays null and both LoadField and Apply leave the control alone.
    if (!m_objects.empty()) {
        void *p = nullptr;
        if (m_objects.front()->QueryInterface(IID_ItkControl, &p) == S_OK)
            m_control = LcAuPtr<ItkControl5>::Adopt(static_cast<ItkControl5 *>(p));
        p = nullptr;
        if (m_objects.front()->QueryInterface(IID_IConnectionPointContainer, &p) == S_OK) {
            LcAuPtr<IConnectionPointContainer> container =
                LcAuPtr<IConnectionPointContainer>::Adopt(static_cast<IConnectionPointContainer *>(p));
            IConnectionPoint *point = nullptr;
            if (container->FindConnectionPoint(IID_IPropertyNotifySink, &point) == S_OK) {
                LcAuPtr<IConnectionPoint> held = LcAuPtr<IConnectionPoint>::Adopt(point);
                // A successful Advise makes the control hold a reference to this page while the
                // page holds the control; Disconnect breaks that cycle. m_point is kept only on
                // success, so Unadvise is called only for a connection that exists.
                if (held->Advise(static_cast<IPropertyNotifySink *>(this), &m_cookie) == S_OK)
                    m_point = held;
            }
        }
    }
    // The first fill takes the same path as a later change notification, one field per dispatch
    // number.
    for (std::int32_t id : {kDispSRC, kDispLocalisationCode, kDispShowProgress})
        LoadField(id);
    m_filled = true;
    return S_OK;
}

HRESULT tkControlProp::Deactivate()
{
    // Ending the connection drops the control's reference to the page;
    // the page stays alive until this call returns.
    AddRef();
    // Disconnecting comes before the window is deleted, so no notification loads a field into
    // widgets being destroyed. m_objects is kept, which lets a later Activate connect again.
    Disconnect();
    delete m_window.data();
    m_filled = false;
    Release();
    return S_OK;
}

HRESULT tkControlProp::GetPageInfo(PROPPAGEINFO *info)
{
    if (!info)
        return E_POINTER;
    // Checked before any text is allocated, so a failure leaves the caller nothing to free.
    const tkControlPropLayout *layout = tkControlPropLayout::Find(tkControlPropLayout::kDialogId);
    if (!layout)
        return E_UNEXPECTED;
    const QSize size = layout->GetPixelSize();
    info->cx = size.width();
    info->cy = size.height();
    info->pszTitle = PageString(kTitleString, kTitle);
    info->pszHelpFile = PageString(kHelpFileString, kHelpFile);
    info->pszDocString = PageString(kDocString, kDocText);
    info->dwHelpContext = 0;
    return S_OK;
}

HRESULT tkControlProp::SetObjects(std::uint32_t count, IUnknown **objects)
{
    if (count && !objects)
        return E_POINTER;
    // Reached only after the argument check, so a bad call keeps the former objects. An active
    // page keeps the control it took in Activate; the new list counts from the next activation.
    ReleaseObjects();
    for (std::uint32_t i = 0; i < count; ++i)
        if (objects[i])
            m_objects.emplace_back(objects[i]);
    return S_OK;
}

HRESULT tkControlProp::Show(unsigned command)
{
    if (!m_window)
        return E_UNEXPECTED;
    m_window->setVisible(command != 0);
    return S_OK;
}

HRESULT tkControlProp::Move(const QRect *rect)
{
    if (!m_window)
        return E_UNEXPECTED;
    if (!rect)
        return E_POINTER;
    m_window->setGeometry(*rect);
    return S_OK;
}

HRESULT tkControlProp::IsPageDirty()
{
    return m_dirty ? S_OK : S_FALSE;
}

HRESULT tkControlProp::Apply()
{
    // Every field is written, changed or not, the source first; the
    // control's answers are not examined, so a refused field stays as
    // typed. The whole text is written however long it is.
    if (m_control) {
        // Should the control announce the new value during the write, OnChanged reloads this field
        // under m_loading, so the page is not marked dirty by its own Apply.
        if (QLineEdit *edit = Edit(tkControlPropLayout::kSourceEdit)) {
            BSTR text = ToBstr(edit->text());
            m_control->put_SRC(text);
            SysFreeString(text);
        }
        if (QLineEdit *edit = Edit(tkControlPropLayout::kLocalisationEdit)) {
            BSTR text = ToBstr(edit->text());
            m_control->put_LocalisationCode(text);
            SysFreeString(text);
        }
        if (QCheckBox *check = Check())
            m_control->put_ShowProgress(check->isChecked() ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // Cleared even when there is no control to write to.
    m_dirty = false;
    return S_OK;
}

HRESULT tkControlProp::Help(const unsigned short *helpDir)
{
    BSTR file = PageString(kHelpFileString, kHelpFile);
    QString path = helpDir ? QString::fromUtf16(reinterpret_cast<const char16_t *>(helpDir)) : QString();
    path += QLatin1Char('/') + FromBstr(file);
    SysFreeString(file);
    const std::string utf8 = path.toStdString();
    // An installed opener replaces the desktop call entirely and receives the path as UTF-8.
    if (Opener())
        Opener()(utf8);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return S_OK;
}

HRESULT tkControlProp::TranslateAccelerator(QEvent *event)
{
    if (!event)
        return E_POINTER;
    if (!m_window)
        return S_FALSE;
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    if (!key && !mouse)
        return S_FALSE;
    // The page's own focus child: the control that has, or gets, the
    // keyboard when the frame's window is active.
    QWidget *focus = m_window->focusWidget();
    const bool inside = focus && m_window->isAncestorOf(focus);
    if (key && type == QEvent::KeyPress) {
        // Tab and shift-tab move between the page's controls.
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            // Shift-tab may arrive as Key_Backtab or as Key_Tab with the shift modifier; both
            // count as backward.
            const bool forward = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
            // With the focus outside the page, the search starts at the page's window, so a
            // forward tab reaches its first control.
            QWidget *from = inside ? focus : m_window.data();
            QWidget *next = forward ? from->nextInFocusChain() : from->previousInFocusChain();
            // The focus chain is a ring through the whole top-level window, so widgets outside the
            // page or without tab focus are skipped until the walk is back at its start. Tab on
            // the page's last control therefore wraps to its first, and S_FALSE is answered only
            // when the page has no other control to move to.
            while (next && next != from &&
                   !(m_window->isAncestorOf(next) && next->focusPolicy() & Qt::TabFocus))
                next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
            if (next && next != from && m_window->isAncestorOf(next)) {
                next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return S_OK;
            }
            return S_FALSE;
        }
    }
    if (!inside)
        return S_FALSE;
    // Takes other key presses, key releases including Tab's, and mouse events. The result of
    // sendEvent is not examined, so S_OK means delivered, not accepted.
    QCoreApplication::sendEvent(focus, event);
    return S_OK;
}

HRESULT tkControlProp::OnChanged(std::int32_t dispID)
{
    // The reload replaces text typed in that field but not yet applied. A notification arriving
    // without a window is ignored.
    if (m_window)
        LoadField(dispID);
    return S_OK;
}

HRESULT tkControlProp::OnRequestEdit(std::int32_t)
{
    // S_OK lets the control go ahead with the change; the page never vetoes one.
    return S_OK;
}

void tkControlProp::OnFieldEdited()
{
    // Lets through only edits made by the user, not the first fill or a reload by LoadField.
    if (!m_filled || m_loading)
        return;
    // Every edit tells the site again.
    m_dirty = false;
    m_dirty = true;
    // m_dirty is already set here, so a site that calls IsPageDirty from within this notification
    // gets S_OK.
    if (m_site)
        m_site->OnStatusChange(PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE);
}

void tkControlProp::LoadField(std::int32_t dispID)
{
    if (!m_control || !m_window)
        return;
    // setText emits textChanged before it returns, so the flag has to cover the whole update.
    m_loading = true;
    switch (dispID) {
    case kDispSRC:
    case kDispLocalisationCode: {
        QLineEdit *edit = Edit(dispID == kDispSRC ? tkControlPropLayout::kSourceEdit
                                                  : tkControlPropLayout::kLocalisationEdit);
        BSTR text = nullptr;
        HRESULT hr = dispID == kDispSRC ? m_control->get_SRC(&text) : m_control->get_LocalisationCode(&text);
        // A failed read leaves the field as it was. The text is freed either way, and freeing null
        // is harmless.
        if (edit && SUCCEEDED(hr))
            edit->setText(FromBstr(text));
        SysFreeString(text);
        break;
    }
    case kDispShowProgress: {
        VARIANT_BOOL show = VARIANT_FALSE;
        // The control is asked only when the box exists. Just VARIANT_TRUE (-1) ticks it; a plain
        // 1 would not.
        if (QCheckBox *check = Check(); check && SUCCEEDED(m_control->get_ShowProgress(&show)))
            check->setChecked(show == VARIANT_TRUE);
        break;
    }
    default:
        break;
    }
    m_loading = false;
}

void tkControlProp::Disconnect()
{
    if (m_point) {
        // The point's reference goes before the control's: unadvising
        // drops the control's reference to this page.
        LcAuPtr<IConnectionPoint> point = m_point;
        // Emptied before Unadvise, so a nested Disconnect, for instance from the destructor, finds
        // no connection and does not end it twice.
        m_point = LcAuPtr<IConnectionPoint>();
        point->Unadvise(m_cookie);
        m_cookie = 0;
    }
    // Dropped even when no connection was made. From here on LoadField returns at once and Apply
    // writes nothing.
    m_control = LcAuPtr<ItkControl5>();
}

void tkControlProp::ReleaseObjects()
{
    m_objects.clear();
}

QLineEdit *tkControlProp::Edit(int id) const
{
    // Widgets are found by object name, the decimal text of their layout number. The answer is
    // null without a window or when the widget of that name has another type.
    return m_window ? m_window->findChild<QLineEdit *>(QString::number(id)) : nullptr;
}

QCheckBox *tkControlProp::Check() const
{
    return m_window
               ? m_window->findChild<QCheckBox *>(QString::number(tkControlPropLayout::kShowProgressCheck))
               : nullptr;
}
