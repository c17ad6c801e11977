/*
 * Connects a handle with a tool bar in two ways: a handle built from a resource number owns a
 * manager and makes its bar with it in Create, while one built from a bar pointer only refers to
 * that bar. Either end can cut the tie: the destructor clears the bar's back pointer, and
 * ForgetBar clears the handle's.
 */
#include "Api/LcToolBar.h"

#include "Managers/LcToolBarPrivateMgr.h"
#include "Misc/LcBar.h"
#include "Utils/LcResourceScope.h"
#include "limemman.h"

#include <new>

void *LcToolBar::operator new(std::size_t size)
{
    if (void *block = LiAllocate(size))
        return block;
    throw std::bad_alloc();
}

void LcToolBar::operator delete(void *block)
{
    if (block)
        LiDeallocate(block);
}

LcToolBar::LcToolBar(void *bar) : m_bar(static_cast<LcBar *>(bar)) {}

LcToolBar::LcToolBar(unsigned resource) : m_ownsManager(1), m_resource(resource)
{
    try {
        // Running out of memory here does not throw: the handle stays without a manager, and
        // Create then answers 0x40000002.
        m_manager = new LcToolBarPrivateMgr;
    } catch (const std::bad_alloc &) {
        m_manager = nullptr;
    }
}

LcToolBar::LcToolBar(const LcToolBar &other) : m_bar(other.m_bar) {}

LcToolBar::~LcToolBar()
{
    // The bar stays with its window, but forgets the handle it was made
    // for; the handle's own manager goes with the handle (it holds nothing
    // the bar needs).
    if (m_bar && m_bar->GetLcToolBar() == this)
        m_bar->SetLcToolBar(nullptr);
    if (m_ownsManager)
        delete m_manager;
}

void LcToolBar::ForgetBar(const LcBar *bar)
{
    // A call for a bar other than the current one changes nothing.
    if (m_bar == bar)
        m_bar = nullptr;
}

unsigned LcToolBar::Create(void *parent)
{
    LcResourceScope scope;
    if (m_bar)
        return 2;
    if (!m_manager || !parent)
        return 0x40000002;
    m_manager->Init(static_cast<QWidget *>(parent), LcBar::kFrame);
    LcBar *bar = m_manager->GetToolBar(static_cast<int>(m_resource));
    if (!bar)
        return 0x40000002;
    bar->SetLcToolBar(this);
    bar->SetType(LcBar::kApplication);
    bar->SetWnd(nullptr);
    m_bar = bar;
    return 0;
}

void LcToolBar::SetFlatLook(int flat)
{
    if (m_bar)
        m_bar->SetFlatLook(flat);
}

unsigned LcToolBar::SetButtonPressFunc(void (*function)(void *, void *, unsigned))
{
    if (!m_bar)
        return 0x40000002;
    m_bar->SetButtonPressFunc(function);
    return 0;
}
