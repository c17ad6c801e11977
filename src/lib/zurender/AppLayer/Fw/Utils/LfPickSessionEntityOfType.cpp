#include "Utils/LfPickSessionEntityOfType.h"

#include "Api/LcDialogWindow.h"
#include "Api/LcWidget.h"
#include "DialogWnd/LcDialogWnd.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "lisesman.h"
#include "lisystem.h"

#include <QFont>
#include <QPushButton>
#include <QTimer>

#include <string>

namespace
{
constexpr int kPickSize = 300, kPositionLimit = 1024;
constexpr unsigned kNoneNotice = 8165, kTitleText = 8170;
constexpr LtNat32 kSessionContainers = 0xC08400;

LtPickPosition g_position{100, 100};

int KindText(unsigned type)
{
    struct Row
    {
        unsigned type;
        int text;
    };
    static constexpr Row kRows[] = {{1, 8171},   {3, 8172},   {4, 8173},  {5, 8182},  {6, 8183},  {7, 8184},
                                    {8, 8185},   {9, 8186},   {10, 8187}, {11, 8188}, {12, 8189}, {13, 8190},
                                    {14, 8191},  {16, 8196},  {17, 8197}, {18, 8179}, {19, 8178}, {192, 8174},
                                    {193, 8175}, {194, 8177}, {195, 8176}};
    for (const Row &row : kRows)
        if (row.type == type)
            return row.text;
    return 0;
}

// The dialog: the container's list (the list widget of the framework),
// the picked entity, and the position it leaves for the next one.
class PickDialog : public LcDialogWindow
{
public:
    PickDialog(_LtEntity *container, void *font) : m_container(container), m_font(font) {}

    unsigned AddModalWidgets() override
    {
        QWidget *window = GetWindow();
        // Moves report the frame's corner: the dialog goes back by its frame.
        window->resize(kPickSize, kPickSize);
        window->move(g_position.left, g_position.top);
        unsigned result = m_list.Create(window, "", 0x261);
        if (result == 0) {
            result |= AddWidget(&m_list, nullptr, 0, 1, 0.0);
            m_list.SetActive(1, 1);
            m_list.SetEntity(m_container, 0);
            if (m_font)
                m_list.SetFont(m_font);
        }
        m_adding = false;
        return result;
    }
    unsigned OnSelectEntity(_LtEntity *entity, void *context) override
    {
        m_picked = entity;
        return LcDialogWindow::OnSelectEntity(entity, context);
    }
    unsigned OnSetEntity(_LtEntity *entity, void *context) override
    {
        // A double click in the list presses OK.
        if (auto *window = dynamic_cast<LcDialogWnd *>(GetWindow()))
            if (QPushButton *ok = window->Button(LcDialogWnd::kOk))
                QTimer::singleShot(0, ok, &QPushButton::click);
        return LcDialogWindow::OnSetEntity(entity, context);
    }
    unsigned OnDeleteEntity(_LtEntity *entity) override
    {
        if (!entity || entity == m_picked)
            m_picked = nullptr;
        return LcDialogWindow::OnDeleteEntity(entity);
    }
    unsigned OnOK() override
    {
        m_ok = true;
        return LcDialogWindow::OnOK();
    }
    unsigned OnWindowMove(void *window, int x, int y) override
    {
        // The position set while the widgets are placed is the one kept.
        if (!m_adding) {
            if (x >= 0 && x <= kPositionLimit)
                g_position.left = x;
            if (y >= 0 && y <= kPositionLimit)
                g_position.top = y;
        }
        return LcDialogWindow::OnWindowMove(window, x, y);
    }
    _LtEntity *Result() const { return m_ok ? m_picked : nullptr; }

private:
    _LtEntity *m_container;
    void *m_font;
    LcWidgetListCtrl m_list;
    _LtEntity *m_picked = nullptr;
    bool m_ok = false;
    bool m_adding = true;
};
} // namespace

LtPickPosition LfPickDialogPosition()
{
    return g_position;
}

_LtEntity *LfPickSessionEntityOfType(unsigned type, void *parent, void *font, int onlyWhenAny)
{
    LcResourceScope scope;
    if (type == 0 || !parent)
        return nullptr;
    std::string kind;
    if (const int text = KindText(type))
        LfGetNotifyResourceString(text, kind);
    LtData container{};
    if ((LiEntityGetVariable(nullptr, kSessionContainers + type, &container) & 2) || !container.value.ptr)
        return nullptr;
    auto *holder = static_cast<_LtEntity *>(container.value.ptr);
    if (onlyWhenAny && !LfEntityHasChildren(holder, type)) {
        LtData name = RlDataText(kind.c_str());
        LtData response{};
        LiSessionNotify(nullptr, 2, kNoneNotice, &response, 1, &name);
        return nullptr;
    }
    std::string title;
    LfGetNotifyResourceString(kTitleText, title);
    if (const auto at = title.find("%s"); at != std::string::npos)
        title.replace(at, 2, kind);
    PickDialog dialog(holder, font);
    if (LcFw::Failed(dialog.Create(parent, title.c_str(), 0xA10001)))
        return nullptr;
    dialog.SetActive(1, 1);
    return dialog.Result();
}
