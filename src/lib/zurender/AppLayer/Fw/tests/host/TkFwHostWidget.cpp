// The kit's headers come before Qt's, whose keywords they use as names.
#include "TkFwHostWidget.h"

#include "sn_api.h"

#include "Api/LcApplication.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcFwTypes.h"
#include "Api/LcWidget.h"
#include "Api/LfShaderArg.h"
#include "Api/LfWidgetLibRegister.h"
#include "CWidgets/LcCWnd.h"
#include "CWidgets/LcMsgMap.h"
#include "DialogWnd/LcDialogWnd.h"
#include "Managers/LcWndMgr.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LcShdrSliderEdit.h"
#include "SubWidgets/LcShdrThumbEdit.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The fixtures' shader-index numbers: the plastic material, the sky light.
constexpr unsigned kPlasticShader = 41, kSkyLightShader = 615;

void Flush()
{
    std::fflush(stdout);
}

// The numeric argument controls of a window with their value boxes.
std::vector<std::pair<const LcShdrEditBase *, LcEdit *>> ValueBoxes(QWidget *window)
{
    std::vector<std::pair<const LcShdrEditBase *, LcEdit *>> boxes;
    for (QWidget *child : window->findChildren<QWidget *>()) {
        if (auto *thumb = dynamic_cast<LcShdrThumbEdit *>(child))
            boxes.emplace_back(thumb, thumb->GetValueBox());
        else if (auto *slider = dynamic_cast<LcShdrSliderEdit *>(child))
            boxes.emplace_back(slider, slider->GetValueBox());
    }
    return boxes;
}

void PrintValue(_LtEntity *entity, unsigned argument)
{
    LtData value{};
    if (argument == 0 || LfShaderArgGet(entity, argument, kArgQueryValue, value) & 2)
        std::printf("value %u unreadable\n", argument);
    else
        std::printf("value %u %g\n", argument, value.value.d);
    Flush();
}

// The window the widget sits in: it fills it with the widget and answers
// the widget's reports as an editor above it would. When the widget says
// its entity changed, it prints "value ARG V" for each value box's
// argument as the kit then holds it.
class WidgetHolder : public LcCWnd
{
public:
    WidgetHolder(QWidget *parent, _LtEntity *entity) : LcCWnd(parent), m_entity(entity) {}
    unsigned LFM_UpdateEntityChanged(_LtEntity *, unsigned) override
    {
        for (unsigned argument : arguments)
            PrintValue(m_entity, argument);
        return 0;
    }
    unsigned LFM_UpdatePreview(unsigned) override { return 0; }
    unsigned LFM_UpdateMessage(unsigned, long) override { return 0; }
    unsigned LFM_GenUserMsg(unsigned, void *, void *, void *) override { return 0; }
    std::vector<unsigned> arguments;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        LcCWnd::resizeEvent(event);
        for (QObject *child : children())
            if (auto *w = qobject_cast<QWidget *>(child); w && w->isWindow() == false)
                w->setGeometry(rect());
    }

private:
    _LtEntity *m_entity;
};

// The dialog: it makes the widget by number when it runs, in a holder of
// its own, and hands it the fixture.
class WidgetDialog : public LcDialogWindow
{
public:
    WidgetDialog(unsigned type, _LtEntity *entity) : m_type(type), m_widget(type), m_entity(entity) {}
    unsigned AddModalWidgets() override
    {
        auto *holder = new WidgetHolder(GetWindow(), m_entity);
        m_holderWindow = holder;
        m_holder.SetWindow(holder);
        m_holder.SetStyle(LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit);
        unsigned result = m_widget.Create(holder, "Widget", LcWndMgr::kWidgetShown);
        if (result & 2)
            return result;
        auto *window = dynamic_cast<LcMsgMap *>(m_widget.GetWindow());
        if (!window) {
            std::fprintf(stderr, "tkfwhost: widget type %u made no framework window\n", m_type);
            return 0x40000002;
        }
        window->LFM_SetEntity(m_entity, 1);
        result = AddWidget(&m_holder, nullptr, 0, 0, 0.0);
        // Once the dialog is on the screen, where its value boxes are.
        QTimer::singleShot(0, GetWindow(),
                           [this] { QTimer::singleShot(0, GetWindow(), [this] { Announce(); }); });
        return result;
    }
    unsigned OnOK() override { return 0; }
    unsigned OnCancel() override { return 0; }

private:
    void Announce()
    {
        QWidget *window = m_widget.GetWindow();
        if (!window)
            return;
        for (const auto &[control, box] : ValueBoxes(window)) {
            if (!box || !box->isVisible())
                continue;
            const unsigned argument = control->GetArgument();
            const QPoint at = box->mapToGlobal(box->rect().center());
            std::printf("box %u %d %d\n", argument, at.x(), at.y());
            m_holderWindow->arguments.push_back(argument);
        }
        std::printf("ready\n");
        Flush();
    }

    unsigned m_type;
    LcWidget m_holder{11};
    WidgetHolder *m_holderWindow = nullptr;
    LcWidget m_widget;
    _LtEntity *m_entity;
};
} // namespace

int TkFwHostWidget(unsigned type, const char *fixture)
{
    unsigned index = 0;
    if (std::strcmp(fixture, "plastic") == 0)
        index = kPlasticShader;
    else if (std::strcmp(fixture, "sky") == 0)
        index = kSkyLightShader;
    else
        return 2;
    if (LfWidgetLibRegister() & 2)
        return 1;
    // A type without a window refuses its creation inside the running
    // dialog, which would wait for the user: it is refused here.
    if (!LfApp()->GetObjectClassName(LcFw::kWidgetRegister, static_cast<unsigned short>(type))) {
        std::fprintf(stderr, "tkfwhost: the widget library makes no widget of type %u\n", type);
        return 1;
    }
    LtShader shader = LiShaderCreateByIndex(0, index);
    _LtEntity *entity = shader ? LiEntityCreateShader(fixture, shader) : nullptr;
    if (!entity)
        return 1;
    int status = 1;
    {
        WidgetDialog dialog(type, entity);
        const std::string title = "Widget " + std::to_string(type);
        if (dialog.Create(nullptr, title.c_str(), 0) == 0) {
            dialog.GetWindow()->resize(420, 420);
            dialog.SetButtonConf(LcDialogWnd::kShowOk | LcDialogWnd::kShowCancel);
            status = dialog.SetActive(1, 1) == 0 ? 0 : 1;
            std::printf("closed\n");
            Flush();
        }
    }
    LiEntityDestroy(entity);
    return status;
}
