/*
 * Makes widget windows through the creator functions registered for each widget type and keeps the
 * handles in step with the application's widget list. Create settles style and title, calls the
 * creator, then lists the widget, makes its debug entity and applies style and font, going on only
 * while the result is 0. AddWidget serves one pairing, a page put into a property sheet. The
 * remaining calls mostly pass work on to the window or the base class and answer an error code
 * when there is no window.
 */
#include "Api/LcWidget.h"

#include "Api/LcApplication.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcPropertySheet.h"
#include "DbgFw/LfWidgetEntity.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfStrings.h"
#include "Utils/LfTexts.h"
#include "lisystem.h"

#include <atomic>
#include <cstdint>

namespace
{
constexpr unsigned kCreateFailedNotice = 8002;
constexpr unsigned kNoWindowNotice = 8026;
constexpr unsigned short kSheetBase = 8, kPageBase = 9, kPageContainerBase = 13, kWrappedBase = 17;
constexpr int kDefaultTitleText = 8109;

using WidgetCreator = long (*)(LcWidget *, void *, const char *, unsigned, unsigned, unsigned);

std::atomic<unsigned> g_nextControlId{LcWidget::kFirstControlId};
} // namespace

LcWidget::~LcWidget()
{
    // The application forgets the handle first: its record must not
    // outlive it.
    if (LcApplication *app = LfApp())
        app->WidgetWindowDestroyed(this);
    LiDeallocate(m_toolTip);
}

unsigned LcWidget::PeekNextControlId()
{
    return g_nextControlId.load();
}

unsigned LcWidget::Create(void *parent, const char *title, unsigned long long style)
{
    LcResourceScope scope;
    // Style bits add up: those set on the handle before Create stay. Style and title are stored
    // even when the handle already has a window; that call answers 0 and makes no second window.
    SetStyle(GetStyle() | style);
    if (GetType() == kAnyWindowType)
        return 0;
    Title() = QString::fromUtf8(title ? title : "");
    if (HasWindow())
        return 0;
    if (Title().isEmpty()) {
        std::string text;
        LfGetNotifyResourceString(kDefaultTitleText, text);
        Title() = QString::fromStdString(text);
    }
    LcApplication *app = LfApp();
    auto create =
        app ? reinterpret_cast<WidgetCreator>(app->GetCreateObjectFunc(LcFw::kWidgetRegister, GetType()))
            : nullptr;
    // A creator can only come from the application, so past this block app is not null and is used
    // without a test.
    if (!create) {
        if (app)
            app->Notify(LcFw::kNoticeNoCreator,
                        reinterpret_cast<void *>(static_cast<std::uintptr_t>(GetType())), nullptr, nullptr);
        return LcFw::kNoCreator;
    }
    // The old value is handed out: the first creation gets 1000 and leaves the count at 1001. A
    // type without a creator has returned above and uses up no id.
    const unsigned id = g_nextControlId++;
    const QByteArray text = Title().toUtf8();
    const unsigned long long all = GetStyle();
    // The 64-bit style travels as two 32-bit halves, the low one first: 0x100000002 arrives as 2
    // and 1.
    auto result = static_cast<unsigned>(create(this, parent, text.constData(), static_cast<unsigned>(all),
                                               static_cast<unsigned>(all >> 32), id));
    if (LcFw::Failed(result)) {
        // The creator may have made a window before it failed.
        if (QWidget *window = GetWindow())
            window->deleteLater();
        // With the window forgotten here, the failure block further down only sends its notice and
        // does not dispose of the window a second time.
        Reset();
    } else {
        result |= app->AddWidget(this);
        if (result == 0 && HasWindow() && !GetEntityRep()) {
            // The widget's entity in the debug browser.
            SetEntityRep(LfWidgetEntity().CreateEntity(GetWindow(), text.constData()));
            // A missing entity counts as an error only when the entity class exists; without the
            // class the widget simply goes on without one.
            if (!GetEntityRep() && LfWidgetEntity().Class())
                result |= LcFw::kNoMemory;
        }
        if (result == 0 && HasWindow()) {
            result |= ModifyStyle(0, all);
            if (result == 0 && app->GetFont())
                SetFont(app->GetFont());
        }
    }
    if (LcFw::Failed(result)) {
        const char *name = app->GetObjectClassName(LcFw::kWidgetRegister, GetType());
        app->Notify(kCreateFailedNotice, const_cast<char *>(name ? name : ""), this, nullptr);
        if (QWidget *window = GetWindow()) {
            // A listed widget must leave through DestroyWidget so that its record goes too. An
            // unlisted window is handed to deleteLater, which destroys it from the event loop and
            // not in the middle of this call.
            if (app->IsWidgetValid(this))
                app->DestroyWidget(this);
            else
                window->deleteLater();
            SetWindow(nullptr);
        }
    }
    return result;
}

void LcWidget::Reset()
{
    m_parentWidget = nullptr;
    m_toolBarResource = -1;
    m_menuResource = -1;
    m_scrollWidth = 0;
    m_scrollHeight = 0;
    // The application's link to a wrapped window is cleared before the base class forgets the
    // window.
    if (GetType() == kAnyWindowType)
        if (LcApplication *app = LfApp())
            app->SetWrappedWindow(this, nullptr);
    LcBaseWindow::Reset();
}

unsigned LcWidget::SetToolTipText(const char *text)
{
    // The copy is made before the old tip is freed, so a failed allocation keeps the old tip, and
    // text may be the current tip itself. Null removes the tip.
    char *copy = text ? LfNewString(text) : nullptr;
    if (text && !copy)
        return LcFw::kNoMemory;
    LiDeallocate(m_toolTip);
    m_toolTip = copy;
    return 0;
}

unsigned LcWidget::SetName(const char *text)
{
    LcResourceScope scope;
    QWidget *window = GetWindow();
    if (!window)
        return LcFw::kNotReady;
    window->setWindowTitle(QString::fromUtf8(text ? text : ""));
    return 0;
}

unsigned LcWidget::ReDraw(int)
{
    LcResourceScope scope;
    if (!HasWindow()) {
        if (LcApplication *app = LfApp())
            app->Notify(kNoWindowNotice, const_cast<char *>("LcWidget::Redraw"), this, nullptr);
        return LcFw::kNotReady;
    }
    return LfSendGenMsgToWindow(GetWindow(), LcFwId::LFM_Refresh, nullptr, nullptr, nullptr, 0);
}

unsigned LcWidget::MoveWindow(int x, int y, int width, int height, int repaint) const
{
    if (!HasWindow())
        return LcFw::kNotReady;
    if (GetBaseType() == kPageBase)
        return 0;
    return LcBaseWindow::MoveWindow(x, y, width, height, repaint);
}

unsigned LcWidget::AddWidget(LcWidget *page)
{
    LcResourceScope scope;
    if (!HasWindow())
        return LcFw::kFailed;
    LcApplication *app = LfApp();
    if (!page) {
        if (app)
            app->Notify(LcFw::kNoticeArgument, reinterpret_cast<void *>(1),
                        const_cast<char *>("LcWidget::AddWidget"), nullptr);
        return LcFw::kNotReady;
    }
    if (page->GetBaseType() == kWrappedBase)
        return LcFw::kFailed;
    page->SetParentWidget(this);
    const unsigned short pageBase = page->GetBaseType();
    auto *sheet = dynamic_cast<LcPropertySheet *>(GetWindow());
    if (GetBaseType() != kSheetBase || (pageBase != kPageBase && pageBase != kPageContainerBase) || !sheet)
        return 0;
    QWidget *window = page->GetWindow();
    // An index of 0 or more means the sheet already has the page, so adding it again answers 0 and
    // makes no second tab.
    if (!window || sheet->GetPageIndex(window) >= 0)
        return 0;
    // The page's own title names its tab.
    sheet->AddPage(window, page->Title());
    unsigned result = sheet->PostCreate();
    if (!page->Title().isEmpty())
        window->setWindowTitle(page->Title());
    // Bit 0 is masked out of the page's style before it is applied: a style of 7 goes on as 6.
    result |= page->ModifyStyle(0, page->GetStyle() & ~1ull);
    // This entity belongs to the sheet, not to the page: it is made here if the sheet still has
    // none once a page has gone in.
    if (result == 0 && !GetEntityRep()) {
        const QByteArray text = Title().toUtf8();
        SetEntityRep(LfWidgetEntity().CreateEntity(GetWindow(), text.constData()));
        if (!GetEntityRep() && LfWidgetEntity().Class())
            result |= LcFw::kNoMemory;
    }
    return result;
}
