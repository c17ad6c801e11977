#pragma once
// LcBaseWindow: the handle that application code holds for one framework
// window. It keeps the window (a QWidget watched by a QPointer, so a window
// destroyed behind the handle's back is seen as gone) and the type id the
// window was registered under. The handle operations that travel to the
// window as framework messages build on this; frames, dialogs and widgets
// derive from it.
#include <QPointer>
#include <QWidget>

class LcBaseWindow
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);

    explicit LcBaseWindow(unsigned short typeId = 0) : m_typeId(typeId) {}
    virtual ~LcBaseWindow();
    LcBaseWindow(const LcBaseWindow &) = delete;
    LcBaseWindow &operator=(const LcBaseWindow &) = delete;

    // The window object, or null when there is none or it was destroyed.
    QWidget *GetWinObject() const { return m_window.data(); }
    void SetWinObject(QWidget *window) { m_window = window; }
    // IsWindow: the handle has a window that still exists.
    bool HasWindow() const { return !m_window.isNull(); }
    unsigned short GetTypeId() const { return m_typeId; }

private:
    QPointer<QWidget> m_window;
    unsigned short m_typeId;
};
