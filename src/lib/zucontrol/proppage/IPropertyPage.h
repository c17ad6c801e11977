// The property-page protocol between a host's property frame and a page:
// the frame gives the page a site and the objects to edit, activates it in
// a window of its own, and asks it to apply or drop what the user typed.
// Window handles are widgets and rectangles are QRects; the texts of the
// page information are BSTRs the caller frees with SysFreeString.
#pragma once

#include <QRect>

#include "dispatch/LcAuUnknown.h"

class QEvent;
class QWidget;

// Status bits a page tells its site about.
constexpr std::uint32_t PROPPAGESTATUS_DIRTY = 0x1;
constexpr std::uint32_t PROPPAGESTATUS_VALIDATE = 0x2;

struct PROPPAGEINFO
{
    // Texts of the page's tab, its help file and its description.
    BSTR pszTitle = nullptr;
    // The page's size in pixels.
    int cx = 0;
    int cy = 0;
    BSTR pszDocString = nullptr;
    BSTR pszHelpFile = nullptr;
    std::uint32_t dwHelpContext = 0;
};

// The frame's side, which the page tells when its state changes.
struct IPropertyPageSite : IUnknown
{
    virtual HRESULT OnStatusChange(std::uint32_t flags) = 0;
};

struct IPropertyPage : IUnknown
{
    // Keeps the site (one reference); a second site while one is kept
    // answers E_UNEXPECTED; null releases the kept one.
    virtual HRESULT SetPageSite(IPropertyPageSite *site) = 0;
    // Creates the page's window as a child of parent at rect and fills it.
    virtual HRESULT Activate(QWidget *parent, const QRect *rect, int modal) = 0;
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(PROPPAGEINFO *info) = 0;
    // The objects the page edits, each kept with a reference.
    virtual HRESULT SetObjects(std::uint32_t count, IUnknown **objects) = 0;
    // 0 hides the page's window, anything else shows it.
    virtual HRESULT Show(unsigned command) = 0;
    virtual HRESULT Move(const QRect *rect) = 0;
    // S_OK when the page holds changes not yet applied, else S_FALSE.
    virtual HRESULT IsPageDirty() = 0;
    virtual HRESULT Apply() = 0;
    // Opens the page's help file from the folder helpDir (UTF-16).
    virtual HRESULT Help(const unsigned short *helpDir) = 0;
    // Offers a key or mouse event to the page's own handling: S_OK when the
    // page took it, S_FALSE otherwise.
    virtual HRESULT TranslateAccelerator(QEvent *event) = 0;
};

// {B196B28D-BAB4-101A-B69C-00AA00341D07}
constexpr IID IID_IPropertyPage = {
    0xB196B28D, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
// {B196B28C-BAB4-101A-B69C-00AA00341D07}
constexpr IID IID_IPropertyPageSite = {
    0xB196B28C, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
