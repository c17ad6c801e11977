#pragma once
// LcMenuMgr: the menu bar of a framework frame, built from framework
// menus. The first menu added becomes the bar (shown on the window while
// style bit 0x800000 is set, kept aside otherwise); each later menu's
// first pop-up goes in at position 1, and a bar that still holds the
// placeholder command 500 loses the placeholder's pop-up. Each menu id is
// added once.
#include <QPointer>
#include <vector>

class QMainWindow;
class QMenuBar;

class LcMenuMgr
{
public:
    static constexpr unsigned long long kMenuShown = 0x800000;
    static constexpr int kPlaceholderCommand = 500;

    LcMenuMgr() = default;
    ~LcMenuMgr();
    LcMenuMgr(const LcMenuMgr &) = delete;
    LcMenuMgr &operator=(const LcMenuMgr &) = delete;

    // 0, or 0x40000002 without a window.
    unsigned Init(QMainWindow *window, unsigned styleLow, unsigned styleHigh);
    unsigned ModifyStyle(unsigned styleLow, unsigned styleHigh);
    // 0, or 0x40000002 when the menu cannot be made or put in.
    unsigned AddMenu(int id);
    // AddMenu for an id not added before; 0 otherwise.
    unsigned ShowMenu(int id);
    // The bar: the window's when shown there, else the kept one.
    QMenuBar *Menu() const;

private:
    bool Shown() const { return (m_style & kMenuShown) != 0; }

    std::vector<int> m_added;
    QPointer<QMenuBar> m_kept;
    QPointer<QMainWindow> m_window;
    unsigned long long m_style = 0;
};
