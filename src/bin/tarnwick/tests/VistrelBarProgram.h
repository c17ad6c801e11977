// VistrelBarProgram: the program run in the test process with the
// materials module's bar shown as the user shows it (View, "Vistrel Bar"),
// and what the tests of the bar read: its buttons, the viewer's window as
// the X server shows it, and how far two pictures agree.
// The kit's driver headers come before Qt's (see the including file).
#pragma once

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "InProcessTarnwick.h"
#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "material/LcOwMaterial.h"
#include "path/LcOaFragPath.h"
#include "scene/LcOaNode.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "LcTwMainFrame.h"
#include "TarnwickTestKit.h"
#include "plugin/LcOmPluginBar.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmView.h"
#include "viewer/LcOaViewer.h"
#include "window/LcOmWindow.h"

namespace tarnwicktest
{

class VistrelBarProgram : public InProcessTarnwick
{
protected:
    QWidget *Bar() const
    {
        LcOmPluginBarList *bars = m_frame->GetPluginBars();
        for (int i = 0; bars && i < bars->GetCount(); ++i)
            if (const LcOmPluginBar *record = bars->GetAt(i);
                record->m_bar && record->m_bar->windowTitle() == QStringLiteral("Vistrel"))
                return record->m_bar;
        return nullptr;
    }
    QPushButton *Button(const QString &caption) const
    {
        QWidget *bar = Bar();
        if (!bar)
            return nullptr;
        for (QPushButton *button : bar->findChildren<QPushButton *>())
            if (button->text() == caption)
                return button;
        return nullptr;
    }
    LcOmWindow *ViewerWindow() const
    {
        LcOmView *view = m_frame->GetActiveOmView();
        return view && view->GetRenderWnd() ? view->GetRenderWnd()->GetWindow() : nullptr;
    }
    // Lets the viewer finish what it draws; the minute's guard only ends a
    // hang.
    void Settle()
    {
        LcOmView *view = m_frame->GetActiveOmView();
        int round = 0;
        for (const QDeadlineTimer guard(60000); !guard.hasExpired(); ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (round > 20 && view->GetViewer()->GetRedrawBits() == 0 &&
                ViewerWindow()->GetUpdateRegion().IsEmpty())
                break;
        }
    }
    // What the X server shows of the viewer's window.
    QImage Shown(const std::string &name)
    {
        Settle();
        LcOmView *view = m_frame->GetActiveOmView();
        const QImage screen = Screenshot(m_folder + "/" + name);
        if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
            screen.save(QString::fromStdString(std::string(keep) + "/" + name));
        return screen.copy(view->GetRenderRect().translated(view->mapToGlobal(QPoint(0, 0))))
            .convertToFormat(QImage::Format_RGB32);
    }
    // A window laid over the viewer's middle until the X server shows it,
    // then closed, as the user moves a window off the viewer: false when
    // the cover was never shown or the viewer heard of no uncovering.
    bool CoverAndUncover()
    {
        LcOmWindow *viewer = ViewerWindow();
        if (!viewer)
            return false;
        struct Exposes : QObject
        {
            int count = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                count += event->type() == QEvent::Expose;
                return false;
            }
        } exposes;
        viewer->installEventFilter(&exposes);
        bool shown = false;
        {
            QWindow cover;
            cover.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            cover.setGeometry(QRect(viewer->mapToGlobal(QPoint(viewer->width() / 4, viewer->height() / 4)),
                                    viewer->size() / 2));
            cover.show();
            shown = WaitFor([&] {
                QApplication::processEvents();
                return cover.isExposed();
            });
            exposes.count = 0;
        }
        const bool heard = shown && WaitFor([&] {
                               QApplication::processEvents();
                               return exposes.count > 0;
                           });
        viewer->removeEventFilter(&exposes);
        return heard;
    }
    LcOpState *State() const { return m_app->GetDocument()->GetState(); }
    int UndoSteps() const { return dynamic_cast<LcOpKernel &>(*State()).GetUndoList().GetNumRecords(); }
    LcOaViewer *Viewer() const { return m_frame->GetActiveOmView()->GetViewer(); }
    // The user's name of the item at the end of a path.
    static std::string NameOf(const LcOaPathLink *link)
    {
        if (!link || !link->GetNode())
            return {};
        LcUWideStringBuffer name;
        link->GetNode()->GetUserNameA(&name);
        const unsigned short *text = name.GetString();
        return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)).toStdString()
                    : std::string();
    }
    // The review's mappings as "item>material", in name order.
    std::vector<std::string> Mappings() const
    {
        std::vector<std::string> out;
        const LcOwVistrelElement *e = LcOwVistrelElement::Get(static_cast<const LcOpState *>(State()));
        if (!e)
            return out;
        std::vector<std::unique_ptr<LcOwMaterialMapping>> mappings;
        e->GetMappings(&mappings);
        for (const auto &m : mappings) {
            const unsigned short *material = m->GetMaterial() ? m->GetMaterial()->GetWideName() : nullptr;
            out.push_back(
                (m->GetPath() ? NameOf(m->GetPath()) : std::string("?")) + ">" +
                (material ? QString::fromUtf16(reinterpret_cast<const char16_t *>(material)).toStdString()
                          : std::string("-")));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The bar's render of the view, as the viewer then shows it; a null
    // picture while Render cannot be pressed.
    QImage Rendered(const std::string &name)
    {
        QPushButton *render = Button("Render");
        if (!render || !render->isEnabled())
            return QImage();
        render->click();
        return Shown(name);
    }
    // Whether two pixels agree within two levels a channel.
    static bool Near(QRgb p, QRgb q)
    {
        return std::abs(qRed(p) - qRed(q)) <= 2 && std::abs(qGreen(p) - qGreen(q)) <= 2 &&
               std::abs(qBlue(p) - qBlue(q)) <= 2;
    }
    // The share of pixels of a that b shows within two levels a channel.
    static double Agreement(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size() || a.isNull())
            return 0;
        long same = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                same += Near(a.pixel(x, y), b.pixel(x, y));
        return double(same) / (double(a.width()) * a.height());
    }

    // View, "Vistrel Bar": the menu's own action; the bar then moved off the
    // view, as the user moves it.
    void ShowBar()
    {
        QAction *show = nullptr;
        for (QAction *top : m_frame->menuBar()->actions())
            if (top->menu() && top->text() == QStringLiteral("&View"))
                for (QAction *item : top->menu()->actions())
                    if (item->text() == QStringLiteral("V&istrel Bar"))
                        show = item;
        ASSERT_NE(show, nullptr);
        show->trigger();
        ASSERT_TRUE(WaitFor([&] {
            QApplication::processEvents();
            return Bar() && Bar()->isVisible() && Button("Render") && Button("Render")->isEnabled();
        }));
        // The bar floats where the host put it; the user moves it off the view.
        Bar()->move(0, m_frame->frameGeometry().bottom() + 8);
    }
};

} // namespace tarnwicktest
