// The control's events: one firing routine, and one operation per event
// that builds its arguments and copies by-reference answers back.
#include <string>

#include "control/tkControl.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{
const OLECHAR *Text(const unsigned short *text)
{
    // A null pointer becomes an empty text, because SysAllocString answers null for null and the
    // sinks would then receive no string at all.
    return text ? text : reinterpret_cast<const OLECHAR *>(u"");
}

// Plain value argument: a VT_I4 owns no memory, so the argument arrays built from it need no
// VariantClear afterwards.
VARIANT I4(int value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// A BSTR argument the caller keeps: freed after the call.
struct BstrArg
{
    explicit BstrArg(const unsigned short *text) : value(SysAllocString(Text(text))) {}
    ~BstrArg() { SysFreeString(value); }
    // Copying is barred since two holders of one BSTR would both free it.
    BstrArg(const BstrArg &) = delete;
    BstrArg &operator=(const BstrArg &) = delete;
    // The VARIANT borrows the BSTR, so it must not be cleared and the BstrArg has to outlive the
    // firing.
    VARIANT Arg() const
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = value;
        return v;
    }
    BSTR value;
};

// A flag passed by reference: -1 for true, 0 for false; true afterwards
// exactly when the sinks left -1.
struct BoolRef
{
    explicit BoolRef(bool initial) : value(initial ? VARIANT_TRUE : VARIANT_FALSE) {}
    VARIANT Arg()
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BOOL | VT_BYREF;
        // The sink writes straight into this object, so it must be a named local that stays in
        // place until Get has been read.
        v.pboolVal = &value;
        return v;
    }
    bool Get() const { return value == VARIANT_TRUE; }
    VARIANT_BOOL value;
};

// A text passed by reference: a sink may free it and store another; the
// caller takes whatever is there afterwards.
struct BstrRef
{
    explicit BstrRef(const unsigned short *initial) : value(SysAllocString(Text(initial))) {}
    // Frees the BSTR present at the end, which may be a sink's replacement and not the one
    // allocated above.
    ~BstrRef() { SysFreeString(value); }
    BstrRef(const BstrRef &) = delete;
    BstrRef &operator=(const BstrRef &) = delete;
    VARIANT Arg()
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR | VT_BYREF;
        v.pbstrVal = &value;
        return v;
    }
    // Copies the answer out before the destructor frees it; a sink that leaves null yields an
    // empty text.
    LcUWideString Get() const { return LcUWideString(Text(value)); }
    BSTR value;
};
} // namespace

int tkControl::FireControlEvent(DISPID id, unsigned count, VARIANT *args)
{
    // Arguments are positional: no named ones, and the array is in COM order, last parameter
    // first. Callers therefore list their arguments backwards.
    DISPPARAMS params = {args, nullptr, count, 0};
    return static_cast<int>(m_events.Fire(id, &params));
}

void tkControl::Fire_OnFileOpen()
{
    FireControlEvent(1, 0, nullptr);
}

void tkControl::Fire_OnFileDownload()
{
    FireControlEvent(2, 0, nullptr);
}

void tkControl::Fire_OnFileError(int code)
{
    // Stored before the firing, so that a handler which asks the control for the last error during
    // the event gets this code and not the previous one.
    m_last_file_error = code;
    VARIANT args[] = {I4(code)};
    FireControlEvent(5, 1, args);
}

void tkControl::Fire_OnContextMenu(int x, int y, bool *handled)
{
    BoolRef h(*handled);
    // Reversed order: the sink sees x, y, handled. If no sink writes to the flag, the caller's own
    // value comes back unchanged.
    VARIANT args[] = {h.Arg(), I4(y), I4(x)};
    FireControlEvent(7, 3, args);
    *handled = h.Get();
}

namespace
{
// Shared by the button and move events, whose sinks all see flags, x, y. The wheel event has an
// extra delta and builds its own array.
void FireMouse(tkControl *control, DISPID id, int flags, int x, int y)
{
    VARIANT args[] = {I4(y), I4(x), I4(flags)};
    control->FireControlEvent(id, 3, args);
}
} // namespace

void tkControl::Fire_OnLButtonDown(int flags, int x, int y)
{
    FireMouse(this, 8, flags, x, y);
}

void tkControl::Fire_OnLButtonUp(int flags, int x, int y)
{
    FireMouse(this, 9, flags, x, y);
}

void tkControl::Fire_OnKeyDown(int key, int data)
{
    VARIANT args[] = {I4(data), I4(key)};
    FireControlEvent(10, 2, args);
}

void tkControl::Fire_OnKeyUp(int key, int data)
{
    VARIANT args[] = {I4(data), I4(key)};
    FireControlEvent(11, 2, args);
}

void tkControl::Fire_OnMButtonDown(int flags, int x, int y)
{
    FireMouse(this, 12, flags, x, y);
}

void tkControl::Fire_OnMButtonUp(int flags, int x, int y)
{
    FireMouse(this, 13, flags, x, y);
}

void tkControl::Fire_OnMouseMove(int flags, int x, int y)
{
    FireMouse(this, 14, flags, x, y);
}

void tkControl::Fire_OnMouseWheel(int flags, int delta, int x, int y)
{
    VARIANT args[] = {I4(y), I4(x), I4(delta), I4(flags)};
    FireControlEvent(15, 4, args);
}

void tkControl::Fire_OnEnableUserNavMode(int mode, LcUWideString *displayName, bool *enable)
{
    // Name and flag are both questions and answers: the caller's values go in as defaults, and
    // what the sinks leave is copied back once the firing returns.
    BstrRef name(displayName->GetString());
    BoolRef e(*enable);
    VARIANT args[] = {e.Arg(), name.Arg(), I4(mode)};
    FireControlEvent(16, 3, args);
    *displayName = name.Get();
    *enable = e.Get();
}

void tkControl::Fire_OnNavModeChanged(int mode)
{
    VARIANT args[] = {I4(mode)};
    FireControlEvent(17, 1, args);
}

void tkControl::Fire_OnEnableContextMenuCmd(int index, LcUWideString *displayName, bool *enable)
{
    BstrRef name(displayName->GetString());
    BoolRef e(*enable);
    VARIANT args[] = {e.Arg(), name.Arg(), I4(index)};
    FireControlEvent(18, 3, args);
    *displayName = name.Get();
    *enable = e.Get();
}

void tkControl::Fire_OnUserContextMenuCmd(int index)
{
    VARIANT args[] = {I4(index)};
    FireControlEvent(19, 1, args);
}

void tkControl::Fire_OnProgressError(int code, const unsigned short *description,
                                     const unsigned short *fileName, bool *cancel, bool *handled)
{
    BstrArg text(description), file(fileName);
    BoolRef c(*cancel), h(*handled);
    // Read from the right: code, description, file name, cancel, handled. The two texts go by
    // value, so a sink can change only the two flags.
    VARIANT args[] = {h.Arg(), c.Arg(), file.Arg(), text.Arg(), I4(code)};
    FireControlEvent(20, 5, args);
    *cancel = c.Get();
    *handled = h.Get();
}

void tkControl::Fire_OnProgressPublished(const unsigned short *fileName, const VARIANT &attribute,
                                         LcUWideString *password, bool *handled)
{
    BstrArg file(fileName);
    BstrRef pass(password->GetString());
    BoolRef h(*handled);
    // The attribute is copied as a bare structure with no new reference or string, so its contents
    // stay the caller's to release and must remain valid during the call.
    VARIANT args[] = {h.Arg(), pass.Arg(), attribute, file.Arg()};
    FireControlEvent(21, 4, args);
    *password = pass.Get();
    *handled = h.Get();
}

void tkControl::Fire_OnXRefResolve(const unsigned short *fileName, LcUWideString *resolved, bool *handled)
{
    BstrArg file(fileName);
    // The caller's current path goes in as the starting answer, so a sink that only sets the flag
    // leaves that path as it was.
    BstrRef res(resolved->GetString());
    BoolRef h(*handled);
    VARIANT args[] = {h.Arg(), res.Arg(), file.Arg()};
    FireControlEvent(22, 3, args);
    *resolved = res.Get();
    *handled = h.Get();
}

void tkControl::Fire_OnOutOfMemory()
{
    FireControlEvent(23, 0, nullptr);
}
