// ControlTestKit: what the control's tests share: a real X display and the
// Qt application (started once per test process, on first use), a sink of
// the control's events that records each event with its arguments and
// answers by-reference questions as a test tells it, a control created by
// programmatic identifier through the automation layer, published plants
// written by the project's own writer into a private folder, and the tick
// clock of the progress time-out moved by hand.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>

#include <functional>
#include <string>
#include <vector>

#include "TestQtApplication.h"
#include "TkTestDisplay.h"
#include "_ItkControlEvents.h"
#include "classes/LcAuClassTable.h"
#include "control/ControlKernel.h"
#include "control/tkControl.h"
#include "control/tkControlModule.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "driver/LcNvNavDriver.h"
#include "variant/LcAuBstr.h"
#include "values/ValueTestKit.h"
#include "viewer/ViewerTestSupport.h"
#include "window/LcOmWindow.h"

namespace controltest
{

// Widens byte by byte, which is right for ASCII only. Text with other characters should go through
// Bstr, which converts from UTF-8.
inline std::u16string U16(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

// A BSTR the test owns.
class Bstr
{
public:
    explicit Bstr(const std::string &text) { LcAuUtf8ToBstr(text.data(), text.size(), &m_b); }
    ~Bstr() { SysFreeString(m_b); }
    // Two copies would free the same string twice.
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    // Lends the string without giving it away. With a temporary Bstr the pointer is valid until
    // the end of the full expression, so a callee that keeps the text must copy it.
    operator BSTR() const { return m_b; }

private:
    BSTR m_b = nullptr;
};

inline std::string Narrow(BSTR b)
{
    return LcAuNarrowBstr(b);
}

// Records every event as "Name(arg,arg,...)"; questions are answered by the
// test's functions, which see and may change the by-reference arguments.
class RecordingSink : public LcAuDispatchImpl<_ItkControlEvents>
{
public:
    RecordingSink() : LcAuDispatchImpl<_ItkControlEvents>(k_ItkControlEventsTable) {}

    std::vector<std::string> m_events;
    // An empty function means no answer: the event is still recorded and its by-reference
    // arguments go back as they came.
    std::function<void(int, std::string *, bool *)> m_enable_user_mode;
    std::function<void(int, std::string *, bool *)> m_enable_cmd;
    std::function<void(std::string *, bool *)> m_password;
    // What the last OnProgressPublished's attribute read as its title, and
    // the attribute itself.
    std::string m_published_title;
    // Holds a reference, so a test can examine the attribute after the event has returned.
    LcAuPtr<IDispatch> m_published_attribute;
    std::function<void(const std::string &, std::string *, bool *)> m_xref;
    std::function<void(int, bool *, bool *)> m_progress_error;
    // Runs inside the event, which lets a test call into the control while the error is being
    // reported.
    std::function<void()> m_on_file_error;
    bool m_context_handled = false;

    // Every event of that name, in order.
    std::vector<std::string> Named(const std::string &name) const
    {
        std::vector<std::string> out;
        for (const std::string &e : m_events)
            if (e.compare(0, name.size() + 1, name + "(") == 0)
                out.push_back(e);
        return out;
    }

    HRESULT OnFileOpen() override { return Add("OnFileOpen()"); }
    HRESULT OnFileDownload() override { return Add("OnFileDownload()"); }
    HRESULT OnFileError(std::int32_t code) override
    {
        // Recorded before the function runs, so events that the function causes come after this
        // one in m_events.
        Add("OnFileError(" + std::to_string(code) + ")");
        if (m_on_file_error)
            m_on_file_error();
        return S_OK;
    }
    HRESULT OnContextMenu(std::int32_t x, std::int32_t y, VARIANT_BOOL *handled) override
    {
        // handled is written only when the test wants the menu suppressed; otherwise the control's
        // own value stays.
        Add("OnContextMenu(" + std::to_string(x) + "," + std::to_string(y) + ")");
        if (m_context_handled)
            *handled = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT OnLButtonDown(std::int32_t f, std::int32_t x, std::int32_t y) override
    {
        return Mouse("OnLButtonDown", f, x, y);
    }
    HRESULT OnLButtonUp(std::int32_t f, std::int32_t x, std::int32_t y) override
    {
        return Mouse("OnLButtonUp", f, x, y);
    }
    HRESULT OnKeyDown(std::int32_t k, std::int32_t d) override
    {
        return Add("OnKeyDown(" + std::to_string(k) + "," + std::to_string(d) + ")");
    }
    HRESULT OnKeyUp(std::int32_t k, std::int32_t d) override
    {
        return Add("OnKeyUp(" + std::to_string(k) + "," + std::to_string(d) + ")");
    }
    HRESULT OnMButtonDown(std::int32_t f, std::int32_t x, std::int32_t y) override
    {
        return Mouse("OnMButtonDown", f, x, y);
    }
    HRESULT OnMButtonUp(std::int32_t f, std::int32_t x, std::int32_t y) override
    {
        return Mouse("OnMButtonUp", f, x, y);
    }
    HRESULT OnMouseMove(std::int32_t f, std::int32_t x, std::int32_t y) override
    {
        return Mouse("OnMouseMove", f, x, y);
    }
    HRESULT OnMouseWheel(std::int32_t f, std::int32_t d, std::int32_t x, std::int32_t y) override
    {
        return Add("OnMouseWheel(" + std::to_string(f) + "," + std::to_string(d) + "," + std::to_string(x) +
                   "," + std::to_string(y) + ")");
    }
    HRESULT OnEnableUserNavMode(std::int32_t mode, BSTR *name, VARIANT_BOOL *enable) override
    {
        // The name is recorded as the control sent it, before the test's answer can change it.
        Add("OnEnableUserNavMode(" + std::to_string(mode) + "," + Narrow(*name) + ")");
        return Question(m_enable_user_mode, mode, name, enable);
    }
    HRESULT OnNavModeChanged(std::int32_t mode) override
    {
        return Add("OnNavModeChanged(" + std::to_string(mode) + ")");
    }
    HRESULT OnEnableContextMenuCmd(std::int32_t index, BSTR *name, VARIANT_BOOL *enable) override
    {
        Add("OnEnableContextMenuCmd(" + std::to_string(index) + "," + Narrow(*name) + ")");
        return Question(m_enable_cmd, index, name, enable);
    }
    HRESULT OnUserContextMenuCmd(std::int32_t index) override
    {
        return Add("OnUserContextMenuCmd(" + std::to_string(index) + ")");
    }
    HRESULT OnProgressError(std::int32_t code, BSTR text, BSTR file, VARIANT_BOOL *cancel,
                            VARIANT_BOOL *handled) override
    {
        // The flags are recorded as raw numbers, and VARIANT_TRUE is -1. An expected string must
        // therefore end in "-1" for a set flag, not in "1".
        Add("OnProgressError(" + std::to_string(code) + "," + Narrow(text) + "," + Narrow(file) + "," +
            std::to_string(*cancel) + "," + std::to_string(*handled) + ")");
        if (m_progress_error) {
            bool c = *cancel == VARIANT_TRUE, h = *handled == VARIANT_TRUE;
            m_progress_error(code, &c, &h);
            *cancel = c ? VARIANT_TRUE : VARIANT_FALSE;
            *handled = h ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }
    HRESULT OnProgressPublished(BSTR file, VARIANT attribute, BSTR *password, VARIANT_BOOL *handled) override
    {
        // The attribute appears as its variant type number, so an IUnknown is written as 13. With
        // an empty password and handled unset the entry ends in ",13,,0)".
        Add("OnProgressPublished(" + Narrow(file) + "," + std::to_string(attribute.vt) + "," +
            Narrow(*password) + "," + std::to_string(*handled) + ")");
        // The publish information: its title as the attribute shows it.
        m_published_title.clear();
        // The title was cleared above, so an event without a readable title cannot show that of an
        // earlier one.
        if (attribute.vt == VT_UNKNOWN && attribute.punkVal) {
            LcAuPtr<IDispatch> d;
            // Out() receives the reference that QueryInterface returns, and d releases it when it
            // goes out of scope.
            if (attribute.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(d.Out())) ==
                S_OK) {
                CallResult r = InvokeName(d.Get(), "Title", DISPATCH_PROPERTYGET);
                if (r.hr == S_OK && r.value.vt == VT_BSTR)
                    m_published_title = Narrow(r.value.bstrVal);
                m_published_attribute = d;
            }
        }
        if (m_password) {
            std::string p = Narrow(*password);
            bool h = *handled == VARIANT_TRUE;
            m_password(&p, &h);
            // By-reference strings belong to the caller, so the old one is freed before a new one
            // replaces it, and the caller frees the new one. This is done after the text was
            // copied into p.
            SysFreeString(*password);
            LcAuUtf8ToBstr(p.data(), p.size(), password);
            *handled = h ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }
    HRESULT OnXRefResolve(BSTR file, BSTR *resolved, VARIANT_BOOL *handled) override
    {
        Add("OnXRefResolve(" + Narrow(file) + "," + Narrow(*resolved) + ")");
        if (m_xref) {
            std::string r = Narrow(*resolved);
            bool h = *handled == VARIANT_TRUE;
            m_xref(Narrow(file), &r, &h);
            SysFreeString(*resolved);
            LcAuUtf8ToBstr(r.data(), r.size(), resolved);
            *handled = h ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }
    HRESULT OnOutOfMemory() override { return Add("OnOutOfMemory()"); }

private:
    HRESULT Add(const std::string &e)
    {
        m_events.push_back(e);
        return S_OK;
    }
    HRESULT Mouse(const char *name, int f, int x, int y)
    {
        return Add(std::string(name) + "(" + std::to_string(f) + "," + std::to_string(x) + "," +
                   std::to_string(y) + ")");
    }
    static HRESULT Question(const std::function<void(int, std::string *, bool *)> &answer, int n, BSTR *name,
                            VARIANT_BOOL *enable)
    {
        if (!answer)
            return S_OK;
        std::string text = Narrow(*name);
        // Only VARIANT_TRUE counts as set; another nonzero value would be read as false. Going
        // back, the flag is written as one of the two standard values.
        bool e = *enable == VARIANT_TRUE;
        answer(n, &text, &e);
        SysFreeString(*name);
        LcAuUtf8ToBstr(text.data(), text.size(), name);
        *enable = e ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

// The display and the application object, once per test process.
inline bool StartDisplay()
{
    // The static is initialised on the first call and keeps its result, so a display that failed
    // to start is not tried again for later tests. The display comes first because the Qt
    // application needs one to connect to.
    static bool started = [] {
        if (!TkTestDisplay::Start())
            return false;
        TestQtApplication();
        return true;
    }();
    return started;
}

// Runs the Qt event loop until nothing is pending.
inline void ProcessEvents()
{
    // Handling an event may post another, hence several passes. Their number is fixed so that a
    // window that keeps posting events cannot hold the test here forever.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A control made by programmatic identifier with a sink connected, and its
// window when asked for.
class ControlFixture : public ::testing::Test
{
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs. That is why it checks
        // m_control and m_sink for null.
        ASSERT_TRUE(StartDisplay());
        tkControlModule::Attach();
        void *p = nullptr;
        ASSERT_EQ(LcAuClassTable::CreateInstance("TarnwickFullCtrlAPI.tkControl.4", IID_ItkControl5, &p),
                  S_OK);
        // The void pointer must first become the interface that was asked for, and only then the
        // class. A direct cast from void * to tkControl would skip the pointer adjustment a base
        // class may need.
        m_itf = static_cast<ItkControl5 *>(p);
        m_control = static_cast<tkControl *>(m_itf);
        m_sink = new RecordingSink();
        // The sink now has two holders, this fixture and the connection. The cookie is what
        // TearDown needs to end the connection.
        ASSERT_EQ(m_control->Advise(static_cast<IDispatch *>(m_sink), &m_cookie), S_OK);
        m_ticks.Install();
    }
    void TearDown() override
    {
        // Done first, so that the closing of the control and the tests that follow do not run on
        // the hand-moved clock.
        viewertest::ManualTicks::Remove();
        if (m_control) {
            // Disconnecting before the release keeps the control's shutdown from sending events to
            // the sink, which is let go afterwards.
            m_control->Unadvise(m_cookie);
            m_itf->Release();
        }
        if (m_sink)
            m_sink->Release();
        // Handles what closing the control has posted, so that it does not run during the next
        // test.
        ProcessEvents();
    }

    void MakeWindow()
    {
        // A fatal assertion leaves this helper only, not the test that called it. A test that
        // depends on the window should check for it if it must not go on.
        ASSERT_NE(m_control->CreateControlWindow(nullptr, kWidth, kHeight), nullptr);
        ProcessEvents();
        ASSERT_NE(m_control->GetKernel(), nullptr);
    }

    // Posts a mouse event to the control's window, as the window system
    // delivers one: the event loop hands it on.
    void PostMouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        LcOmWindow *window = m_control->GetWindow();
        // The event must come from new, because postEvent takes ownership and Qt deletes it after
        // delivery. Nothing arrives until the event loop runs, so follow this with ProcessEvents.
        // The point is given in window coordinates and mapped for the global position.
        QCoreApplication::postEvent(window, new QMouseEvent(type, QPointF(p), QPointF(window->mapToGlobal(p)),
                                                            button, buttons, Qt::NoModifier));
    }

    // Where the camera of the current view is.
    std::vector<double> CameraPosition() const
    {
        const LcLPos3f &p = m_control->GetNavigation()->GetViewPoint().GetCamera().GetPosition();
        // Returned as a copy, so a test can compare it with the position after the camera has
        // moved.
        return std::vector<double>{p[0], p[1], p[2]};
    }

    // A published plant in the private folder; its path.
    std::string Plant(const std::string &name = "plant.tkd", std::uint64_t triangles = 2000)
    {
        std::string path = m_folder.Path() + "/" + name;
        // WritePlant answers an empty string on success, so a failure prints its message. EXPECT
        // is used because fatal assertions are not possible in a function that returns a value.
        EXPECT_EQ(viewertest::WritePlant(path, triangles), "");
        return path;
    }

    ItkControl5 *m_itf = nullptr;
    tkControl *m_control = nullptr;
    // Reference counted: it is given up with Release and must not be deleted.
    RecordingSink *m_sink = nullptr;
    std::uint32_t m_cookie = 0;
    // A member outlives TearDown, so the folder is still there while the control is being
    // released.
    viewertest::ScratchFolder m_folder;
    viewertest::ManualTicks m_ticks;
};

} // namespace controltest
