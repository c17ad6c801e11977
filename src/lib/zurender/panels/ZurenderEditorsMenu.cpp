// The dock bar's menu of the editor library's widget types.
#include "panels/ZurenderEditorsMenu.h"

#include "Api/LcApplication.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcFwTypes.h"
#include "Api/LcWidget.h"
#include "Api/LfWidgetLibRegister.h"
#include "Utils/LfTexts.h"

#include "sn_api.h"

#include <QMenu>

namespace
{
constexpr unsigned kRefused = 2;
// The kit's entity type of a session view.
constexpr LtNat32 kSessionViewType = 11;
} // namespace

struct OpenEditor
{
    LcDialogWindow dialog;
    std::unique_ptr<LcWidget> widget;
};

ZurenderEditorsMenu::ZurenderEditorsMenu() = default;

ZurenderEditorsMenu::~ZurenderEditorsMenu()
{
    // The widgets go before their dialogs.
    for (auto &open : m_open)
        open->widget.reset();
    m_open.clear();
}

std::vector<ZurenderEditorsMenu::Entry> ZurenderEditorsMenu::Entries()
{
    std::vector<Entry> out;
    unsigned count = 0;
    const LtWidgetLibType *types = LfWidgetLibTypes(&count);
    for (unsigned i = 0; types && i < count; ++i) {
        if (!types[i].create)
            continue;
        std::string name;
        LfGetNotifyResourceString(types[i].nameString, name);
        if (name.empty())
            name = "Widget " + std::to_string(types[i].type);
        out.push_back({types[i].type, name});
    }
    return out;
}

QMenu *ZurenderEditorsMenu::BuildMenu(QWidget *parent, _LtEntity *(*target)(void *), void *data)
{
    auto *menu = new QMenu(parent);
    for (const Entry &entry : Entries()) {
        QAction *action = menu->addAction(QString::fromStdString(entry.name));
        const unsigned short type = entry.type;
        const std::string name = entry.name;
        QObject::connect(action, &QAction::triggered, menu, [this, type, name, target, data] {
            Open(type, name.c_str(), target ? target(data) : nullptr);
        });
    }
    return menu;
}

unsigned ZurenderEditorsMenu::Open(unsigned short type, const char *title, _LtEntity *entity)
{
    if (!LfApp())
        return 0x40000082;
    auto open = std::make_unique<OpenEditor>();
    unsigned result = open->dialog.Create(nullptr, title, LcDialogWindow::kModeless | LcBaseWindow::kVisible);
    if (LcFw::Failed(result) || !open->dialog.HasWindow())
        return result | kRefused;
    // The sheets and switching editors keep their parts in a handle of
    // their own class and refuse a plain one.
    open->widget = LfNewWidgetLibHandle(type);
    if (!open->widget)
        return 0x40000006 | kRefused;
    result = open->widget->Create(open->dialog.GetWindow(), title, LcBaseWindow::kVisible);
    // A type without a creator makes no window: nothing is left open.
    if (!LcFw::Failed(result) && open->widget->HasWindow())
        result |= open->dialog.AddWidget(open->widget.get(), nullptr, 0, 1, 0.0);
    if (LcFw::Failed(result) || !open->widget->HasWindow()) {
        open->widget.reset();
        return result | kRefused;
    }
    // The render option panels show a session view, which they take as
    // the session view rather than as the entity they edit.
    if (entity && LiEntityGetType(entity, nullptr) == kSessionViewType)
        open->widget->SetSessionView(entity, 1);
    if (entity)
        open->widget->SetEntity(entity, 1);
    open->dialog.SetActive(1, 1);
    m_open.push_back(std::move(open));
    return 0;
}
