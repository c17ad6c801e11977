// tarnwick_collab_host: the review desktop as the collaboration tests run
// it. The program itself, with two additions for a test that watches from
// outside:
//   - message boxes are answered by script (Yes to a question, OK to any
//     other box), and each box's text is appended to the file named by
//     TARNWICK_HOST_BOXES, one line a box;
//   - what the test needs to see and aim at is written, whenever it
//     changes, to the file named by TARNWICK_HOST_STATE (replaced whole):
//     the current viewpoint at full precision, where the view lies on the
//     screen, the message pane's and the frame-time pane's texts, the
//     modal dialog's class, what the attribute bar shows, where each
//     shown bar docks (or that it
//     floats), where the docked bars' captions lie and how wide their
//     titles are, whether the menu bar is enabled, how many menus have
//     opened, and the screen positions of the collaboration bar's buttons
//     and the menu bar's titles.
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LcTwApp.h"
#include "LcTwMainFrame.h"
#include "app/LcOmMessageBox.h"
#include "attr/LcOmAttributeDialog.h"
#include "attr/LcOmAttributeSheet.h"
#include "bars/CSizingControlBarG.h"
#include "bars/LcOmResizableControlBar.h"
#include "collab/LcOmCollabBar.h"
#include "doc/LcOmDoc.h"
#include "filedialog/LcOmFileDialog.h"
#include "error/LcUError.h"
#include "text/LcOmDesktopResourceModule.h"
#include "standard/LcOpCurrentViewElement.h"

namespace
{

// How often the state file is brought up to date, in milliseconds.
constexpr int kStatePeriodMs = 100;
// The collaboration bar's commands whose buttons the test clicks.
constexpr unsigned kCollabCommands[] = {43479, 43480, 43481};

// Counts the menus that open (a disabled menu bar opens none).
class MenuCounter : public QObject
{
public:
    int m_shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMenu *>(watched))
            ++m_shown;
        return false;
    }
};

QString OneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString Number(double value)
{
    return QString::number(value, 'g', 17);
}

QString StateOf(LcTwApp &app, const MenuCounter &menus)
{
    QString out;
    LcOmFrame *frame = app.GetMainFrame();
    LcOmDoc *doc = app.GetDocument();
    if (!frame || !doc)
        return out;
    if (const LcOpCurrentViewElement *element = LcOpCurrentViewElement::Get(doc->GetState())) {
        const LcNvViewPoint &vp = element->GetViewPoint();
        const LcNvCamera &camera = vp.GetCamera();
        out += QStringLiteral("view");
        for (int i = 0; i < 3; ++i)
            out += QLatin1Char(' ') + Number(vp.GetPosition()[i]);
        for (int i = 0; i < 4; ++i)
            out += QLatin1Char(' ') + Number(vp.GetRotation()[i]);
        out += QLatin1Char(' ') + Number(vp.GetFocalDistance());
        out += QLatin1Char(' ') + Number(camera.GetHeightField());
        out += QLatin1Char(' ') + QString::number(int(camera.GetProjection()));
        out += QLatin1Char(' ') + QString::number(int(vp.GetRenderStyle()));
        out += QLatin1Char('\n');
    }
    if (QWidget *view = frame->centralWidget()) {
        const QPoint at = view->mapToGlobal(QPoint(0, 0));
        out += QStringLiteral("viewarea %1 %2 %3 %4\n")
                   .arg(at.x())
                   .arg(at.y())
                   .arg(view->width())
                   .arg(view->height());
    }
    out += QStringLiteral("pane ") + OneLine(frame->GetStatusPaneText(LcOmFrame::ePANE_MESSAGE)) +
           QLatin1Char('\n');
    out += QStringLiteral("time ") + frame->GetStatusPaneText(LcOmFrame::ePANE_TIME) + QLatin1Char('\n');
    // The modal dialog shown, by its class.
    if (QWidget *modal = QApplication::activeModalWidget())
        out +=
            QStringLiteral("dialog ") +
            (dynamic_cast<LcOmFileDialog *>(modal) ? QStringLiteral("LcOmFileDialog")
                                                   : QString::fromLatin1(modal->metaObject()->className())) +
            QLatin1Char('\n');
    // What the attribute bar shows: its sheet of the selected node's pages
    // (and how many), its count label (and the label's text).
    if (auto *attributes = dynamic_cast<LcOmAttributeDialog *>(frame->GetBar(LcOmFrame::eBAR_ATTRIBUTE))) {
        const LcOmAttributeSheet *sheet = attributes->GetSheet();
        const QLabel *label = attributes->GetLabel();
        out += QStringLiteral("attributes sheet %1 %2 label %3 %4\n")
                   .arg(sheet && sheet->isVisible() ? 1 : 0)
                   .arg(sheet ? sheet->GetPageCount() : 0)
                   .arg(label && label->isVisible() ? 1 : 0)
                   .arg(label ? OneLine(label->text()) : QString());
    }
    // Where each shown bar docks, by id, in the frame's coordinates.
    for (QWidget *shown : frame->findChildren<QWidget *>()) {
        if (!qobject_cast<QToolBar *>(shown) && !qobject_cast<QDockWidget *>(shown))
            continue;
        const auto *sizing = dynamic_cast<const CSizingControlBarG *>(shown);
        const int id = sizing ? int(sizing->GetId()) : LcOmDesktopResourceModule::ControlId(shown);
        if (id > 0 && shown->parentWidget() == frame && shown->isVisible()) {
            out += QStringLiteral("bar %1 %2 %3 %4 %5\n")
                       .arg(id)
                       .arg(shown->x())
                       .arg(shown->y())
                       .arg(shown->width())
                       .arg(shown->height());
            // A floating bar is a window of its own: its place is on the
            // screen.
            if (auto *dock = qobject_cast<QDockWidget *>(shown); dock && dock->isFloating())
                out += QStringLiteral("floating %1\n").arg(id);
        }
    }
    // Where each shown bar's caption is drawn on the screen, and how wide
    // its title is in the caption's font.
    for (auto *captioned : frame->findChildren<LcOmResizableControlBar *>(Qt::FindDirectChildrenOnly))
        if (captioned->isVisible() && !captioned->isFloating() && captioned->IsCaptioned() &&
            captioned->HasGripper() && captioned->GetGripper()) {
            const QRect band =
                captioned->CaptionBand().translated(captioned->GetGripper()->mapToGlobal(QPoint()));
            out +=
                QStringLiteral("caption %1 %2 %3 %4 %5 %6\n")
                    .arg(captioned->GetId())
                    .arg(band.x())
                    .arg(band.y())
                    .arg(band.width())
                    .arg(band.height())
                    .arg(QFontMetrics(captioned->CaptionFont()).horizontalAdvance(captioned->windowTitle()));
        }
    QMenuBar *bar = frame->menuBar();
    out += QStringLiteral("menubar %1\n").arg(bar && bar->isEnabled() ? 1 : 0);
    out += QStringLiteral("menus %1\n").arg(menus.m_shown);
    if (auto *collab = dynamic_cast<QToolBar *>(frame->GetBar(LcOmFrame::eBAR_COLLAB))) {
        for (unsigned command : kCollabCommands)
            for (QAction *action : collab->actions())
                if (action->data().toUInt() == command)
                    if (QWidget *button = collab->widgetForAction(action); button && button->isVisible()) {
                        const QPoint at = button->mapToGlobal(button->rect().center());
                        out += QStringLiteral("button %1 %2 %3\n").arg(command).arg(at.x()).arg(at.y());
                    }
    }
    if (bar)
        for (QAction *action : bar->actions()) {
            const QRect r = action->menu() ? bar->actionGeometry(action) : QRect();
            if (r.isEmpty())
                continue;
            QString title = action->text();
            title.remove(QLatin1Char('&'));
            const QPoint at = bar->mapToGlobal(r.center());
            out += QStringLiteral("menu %1 %2 %3\n").arg(title).arg(at.x()).arg(at.y());
        }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 0);
    QApplication application(argc, argv);
    std::vector<std::string> parameters;
    for (int i = 1; i < argc; ++i)
        parameters.push_back(argv[i]);
    const char *boxes = std::getenv("TARNWICK_HOST_BOXES");
    const char *stateFile = std::getenv("TARNWICK_HOST_STATE");
    const QString boxesPath = QString::fromUtf8(boxes ? boxes : "");
    LcOmMessageBox::SetScript([boxesPath](const QString &text, unsigned style) {
        if (!boxesPath.isEmpty()) {
            QFile log(boxesPath);
            if (log.open(QIODevice::Append | QIODevice::WriteOnly))
                log.write((OneLine(text) + QLatin1Char('\n')).toUtf8());
        }
        const unsigned buttons = style & LcUError::eMB_BUTTONMASK;
        return buttons == LcUError::eMB_YESNO || buttons == LcUError::eMB_YESNOCANCEL ? int(LcUError::eID_YES)
                                                                                      : int(LcUError::eID_OK);
    });
    MenuCounter menus;
    application.installEventFilter(&menus);
    int code = 0;
    {
        LcTwApp app;
        if (app.InitInstance(parameters, &code)) {
            QTimer timer;
            QString written;
            const QString statePath = QString::fromUtf8(stateFile ? stateFile : "");
            QObject::connect(&timer, &QTimer::timeout, [&] {
                const QString now = StateOf(app, menus);
                if (statePath.isEmpty() || now == written)
                    return;
                QSaveFile file(statePath);
                if (file.open(QIODevice::WriteOnly) && file.write(now.toUtf8()) >= 0 && file.commit())
                    written = now;
            });
            timer.start(kStatePeriodMs);
            code = application.exec();
        }
        app.ExitInstance();
    }
    LcOmMessageBox::SetScript({});
    application.removeEventFilter(&menus);
    return code;
}
