#pragma once
// LcToolBar: the handle of a tool bar that handlers are told of presses
// through, and with which an application makes a bar of its own from a
// tool-bar resource. A handle that wraps a bar leaves the bar alone when it
// goes; copies share the bar and own nothing.
#include <cstddef>

class LcBar;
class LcToolBarPrivateMgr;
class QWidget;

class LcToolBar
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);

    explicit LcToolBar(void *bar);
    explicit LcToolBar(unsigned resource);
    LcToolBar(const LcToolBar &other);
    LcToolBar &operator=(const LcToolBar &) = delete;
    virtual ~LcToolBar();

    virtual void *GetHandledWindow() const { return nullptr; }
    // Makes the bar of the handle's resource inside parent: 0; 2 when the
    // handle already has a bar; 0x40000002 when none can be made.
    virtual unsigned Create(void *parent);

    LcBar *GetWindow() const { return m_bar; }
    // Told by the bar made for this handle when its window goes.
    void ForgetBar(const LcBar *bar);
    void SetFlatLook(int flat);
    // 0, or 0x40000002 before the bar exists.
    unsigned SetButtonPressFunc(void (*function)(void *, void *, unsigned));

private:
    int m_ownsManager = 0;
    unsigned m_resource = 0;
    LcToolBarPrivateMgr *m_manager = nullptr;
    LcBar *m_bar = nullptr;
};
