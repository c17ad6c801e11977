#pragma once
// LcMenu: the handle through which a handler sees a menu while it is being
// initialised or tracked. It wraps the window's QMenu (not owned) for the
// length of the handler's call; a copy wraps the same menu.
#include <cstddef>

class QMenu;

class LcMenu
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);
    static void *operator new[](std::size_t size);
    static void operator delete[](void *block);

    explicit LcMenu(void *menu) : m_menu(menu) {}
    LcMenu(const LcMenu &other) : m_menu(other.m_menu) {}
    LcMenu &operator=(const LcMenu &other)
    {
        m_menu = other.m_menu;
        return *this;
    }
    virtual ~LcMenu();

    // The wrapped menu object (a QMenu).
    void *GetWindow() const { return m_menu; }
    QMenu *Menu() const { return static_cast<QMenu *>(m_menu); }

private:
    void *m_menu;
};
