// A review rendered, dressed, lit, exported, kept and rendered again, as
// the user does it in one sitting: the program runs in the test process on
// the published plant with the Vistrel bar shown, and xdotool drives its
// windows. The bar's Editors menu opens the render options, where the ray
// tracer is chosen, and the bar's Render draws the first picture; the
// library's "Polished Steel" dragged from the library tree onto a pipe
// changes the next picture only where the pipe is seen; a point light made
// in the light page's new-light dialog brightens the one after. The File
// menu's rendered image export then writes the picture the view keeps
// without rendering it again (a JPEG near it, a bitmap exactly it), and an
// export of another size renders. File, Save As keeps the review; the
// program ends, starts again on the kept file, and its render gives the
// last picture back.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "dr_drivr.h"
#include "ii_object.h"
#include "liitface.h"
#include "sn_api.h"
#include "sn_shdes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcOptionsRender.h"
#include "CWidgets/LcRadiosityEditor.h"
#include "CWidgets/LcRadiosityEditorBasic.h"
#include "Misc/LcBar.h"
#include "Widgets/LcWidgetRadiosityEditorBasic.h"
#include "CWidgets/LcRenderToFile.h"
#include "notify/ZurenderNotify.h"
#include "resource/LcUResource.h"
#include "Dialogs/LcLightNewDlg.h"
#include "LcTwApp.h"
#include "PipeDragProgram.h"
#include "Utils/LfEntityHelpers.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwVistrelElement.h"
#include "error/LcUError.h"
#include "export/ZurenderImageExportDialog.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderReviewRenderSync.h"
#include "PrintUtils/LfNotifyText.h"
#include "session/ZurenderSession.h"
#include "Api/LcApplication.h"
#include "panels/ZurenderLightManager.h"
#include "panels/ZurenderManager.h"
#include "view/ViewTestKit.h"
#include "view/ZurenderSessionView.h"

namespace
{

constexpr LtNat32 kViewMethod = 0xB08014, kViewImage = 0xB00011;
constexpr LtNat32 kRayTracer = 0x890001;
// The method a view reads while the review's render style draws it.
constexpr LtNat32 kReviewStyle = 0x170063;
// The ray tracer's radio among the render options' eleven.
constexpr unsigned kRayTracerRadio = 7;
// The interactive renderer's method and its radio.
constexpr LtNat32 kInteractive = 0x720005;
constexpr unsigned kInteractiveRadio = 9;
// The export dialog's formats and size modes by their places in its lists.
constexpr int kJpeg = 2, kBitmap = 3, kExplicitSize = 0, kViewsSize = 2;

// The centre of a widget on the screen.
QPoint Centre(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// xdotool's click at a point of the screen. The pointer is moved there
// first unless it is there already: a move that moves nothing would keep
// xdotool waiting for it.
std::string ClickAt(QPoint at, int button = 1)
{
    if (QCursor::pos() == at)
        return tarnwicktest::Xdo({"click", std::to_string(button)});
    return tarnwicktest::Xdo({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click",
                              std::to_string(button)});
}

// Peak signal-to-noise ratio of b against a over the three channels, in
// dB; 0 for pictures of different sizes, 99 for equal ones.
double Psnr(const QImage &a, const QImage &b)
{
    if (a.isNull() || a.size() != b.size())
        return 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
        }
    const double mse = sum / (3.0 * a.width() * a.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The number of pixels where a and b differ at all.
long Differing(const QImage &a, const QImage &b)
{
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

std::string Log()
{
    std::string text;
    LcUError::OutputLogBuffer(
        [](const char *piece, void *out) { static_cast<std::string *>(out)->append(piece); }, &text);
    return text;
}

// How often the log says the rendered image export rendered the view.
int ExportRenders()
{
    const std::string text = Log(), told = "Export Vistrel Render: rendering the view";
    int n = 0;
    for (std::size_t at = text.find(told); at != std::string::npos; at = text.find(told, at + 1))
        ++n;
    return n;
}

class RenderRoadInTheView : public tarnwicktest::PipeDragProgram
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-render-road"));
        m_plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(m_plant, 3000, {}), "");
        ASSERT_NO_FATAL_FAILURE(StartProgram(m_plant));
    }
    void TearDown() override
    {
        m_steps.reset();
        PipeDragProgram::TearDown();
    }

    struct Step
    {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Runs the steps in turn from a timer, each once the one before it has
    // had its effect, so that they go on inside the loops of menus and
    // modal dialogs; then waits until done holds. A step that never becomes
    // ready fails the test, and the menus and dialogs left open are closed
    // so that the test does not wait in their loops.
    void Run(std::vector<Step> steps, const std::function<bool()> &done)
    {
        std::size_t next = 0;
        std::string stuck;
        const QDeadlineTimer guard(60000);
        m_steps = std::make_unique<QTimer>();
        m_steps->setInterval(20);
        QObject::connect(m_steps.get(), &QTimer::timeout, m_steps.get(), [&] {
            if (next < steps.size() && guard.hasExpired()) {
                stuck = steps[next].what;
                next = steps.size();
            }
            if (!stuck.empty()) {
                if (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
                if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    modal->reject();
                return;
            }
            // A message the program shows once the steps are taken tells
            // why what they asked for failed: it is kept and closed, or the
            // test would wait in its loop.
            if (next == steps.size())
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    m_told = box->text().toStdString();
                    box->reject();
                    return;
                }
            if (next < steps.size() && steps[next].ready()) {
                // The step counts as taken before it acts: what it does may
                // run a loop of its own, inside which the timer goes on.
                const std::size_t taken = next++;
                steps[taken].act();
            }
        });
        m_steps->start();
        const bool finished = tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return next == steps.size() && (!stuck.empty() || !done || done());
            },
            120);
        m_steps->stop();
        ASSERT_TRUE(stuck.empty()) << "never ready: " << stuck;
        ASSERT_TRUE(finished) << "the steps did not end";
    }
    template <class Widget>
    static Widget *ShownWidget()
    {
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *found = dynamic_cast<Widget *>(widget); found && widget->isVisible())
                return found;
        return nullptr;
    }
    ZurenderDialogBar *DialogBar() const { return dynamic_cast<ZurenderDialogBar *>(Bar()); }
    _LtEntity *SessionView() const
    {
        ZurenderSessionView *view = DialogBar() ? DialogBar()->GetSessionView() : nullptr;
        return view ? view->GetEntity() : nullptr;
    }
    LtNat32 Method() const
    {
        LtData method{};
        return SessionView() && LiEntityGetVariable(SessionView(), kViewMethod, &method) == 0
                   ? method.value.n32
                   : 0;
    }
    // The picture the view keeps from its last render.
    QImage Kept() const
    {
        LtData kept{};
        if (!SessionView() || LiEntityGetVariable(SessionView(), kViewImage, &kept) != 0 || !kept.value.ptr)
            return QImage();
        auto *image = static_cast<LtImage>(kept.value.ptr);
        if (!image->data || image->depth != 24)
            return QImage();
        QImage out(int(image->width), int(image->height), QImage::Format_RGB32);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const unsigned char *p = image->data + std::size_t(y) * image->stride + std::size_t(x) * 3;
                out.setPixel(x, y, qRgb(p[0], p[1], p[2]));
            }
        return out;
    }

    // Editors, Render Options on the bar, then the ray tracer's radio.
    void ChooseTheRayTracer() { ChooseMethod(kRayTracerRadio, kRayTracer); }
    // Editors, Render Options on the bar, then the radio at index, which
    // gives the view the method; OK.
    void ChooseMethod(unsigned index, LtNat32 method)
    {
        QPushButton *editors = DialogBar()->GetEditorsButton();
        ASSERT_TRUE(editors && editors->isEnabled());
        QAction *options = nullptr;
        for (QAction *action : editors->menu()->actions())
            if (action->text() == QStringLiteral("Render Options"))
                options = action;
        ASSERT_NE(options, nullptr) << "the Editors menu offers no render options";
        ASSERT_NO_FATAL_FAILURE(
            Run({{"the Editors button", [] { return true; }, [editors] { ClickAt(Centre(editors)); }},
                 {"the Editors menu", [editors] { return editors->menu()->isVisible(); },
                  [editors, options] {
                      QMenu *menu = editors->menu();
                      ClickAt(menu->mapToGlobal(menu->actionGeometry(options).center()));
                  }}},
                [] { return ShownWidget<LcOptionsRender>() != nullptr; }));
        LcOptionsRender *panel = ShownWidget<LcOptionsRender>();
        QRadioButton *radio = panel->Radio(index);
        ASSERT_NE(radio, nullptr);
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return radio->isVisible();
        }));
        ASSERT_TRUE(radio->isEnabled()) << "the render options show no view";
        ASSERT_EQ(ClickAt(radio->mapToGlobal(QPoint(8, radio->height() / 2))), "");
        ASSERT_TRUE(tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return Method() == method;
            },
            30))
            << "the view's method is " << std::hex << Method();
        EXPECT_TRUE(radio->isChecked());
        // OK closes the dialog, which lay over the view.
        QPushButton *ok = nullptr;
        for (QPushButton *button : panel->window()->findChildren<QPushButton *>())
            if (button->isVisible() && button->text().remove(u'&') == QStringLiteral("OK"))
                ok = button;
        ASSERT_NE(ok, nullptr) << "the render options' window has no OK";
        ASSERT_EQ(ClickAt(Centre(ok)), "");
        ASSERT_TRUE(tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return ShownWidget<LcOptionsRender>() == nullptr;
            },
            30))
            << "OK left the render options open";
        EXPECT_EQ(Method(), method);
    }

    // The bar's Editors menu's entry named entry: its panel, of class
    // Panel, shown on the view.
    template <class Panel>
    Panel *OpenEditor(const QString &entry)
    {
        QPushButton *editors = DialogBar()->GetEditorsButton();
        QAction *chosen = nullptr;
        for (QAction *action : editors->menu()->actions())
            if (action->text() == entry)
                chosen = action;
        if (!chosen)
            return nullptr;
        Run({{"the Editors button", [] { return true; }, [editors] { ClickAt(Centre(editors)); }},
             {"the Editors menu", [editors] { return editors->menu()->isVisible(); },
              [editors, chosen] {
                  QMenu *menu = editors->menu();
                  ClickAt(menu->mapToGlobal(menu->actionGeometry(chosen).center()));
              }}},
            [] { return ShownWidget<Panel>() != nullptr; });
        Panel *panel = ShownWidget<Panel>();
        tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return panel && panel->isVisible() && panel->window()->windowHandle() &&
                   panel->window()->windowHandle()->isExposed();
        });
        return panel;
    }
    static int Count(const std::string &text, const std::string &told)
    {
        int n = 0;
        for (std::size_t at = text.find(told); at != std::string::npos; at = text.find(told, at + 1))
            ++n;
        return n;
    }

    // The bar's Render clicked on the review's ray-traced style; the
    // picture the viewer then shows.
    QImage RenderByClick(const std::string &name)
    {
        const QImage shown = RenderByTheBar(name);
        EXPECT_EQ(Method(), kRayTracer);
        return shown;
    }

    // Whether a menu is open on the screen, where it takes the keys.
    static bool OpenMenu()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu && menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed();
    }
    // The step that gives the modal dialog of class Dialog the keys once it
    // is on the screen: without a window manager nothing else does.
    template <class Dialog>
    static Step Focus()
    {
        return {"the dialog on the screen",
                [] {
                    auto *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
                    return dialog && dialog->isVisible() && dialog->windowHandle() &&
                           dialog->windowHandle()->isExposed();
                },
                [] {
                    auto *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
                    tarnwicktest::Xdo({"windowfocus", std::to_string(dialog->winId())});
                }};
    }
    // The step that types text into the field of the focused dialog, over
    // what the field held.
    template <class Dialog>
    static Step Type(std::function<QLineEdit *(Dialog *)> field, std::string text)
    {
        return {"the dialog's keys",
                [] {
                    auto *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
                    return dialog && dialog->isActiveWindow();
                },
                [field, text] {
                    QLineEdit *edit = field(dynamic_cast<Dialog *>(QApplication::activeModalWidget()));
                    ClickAt(Centre(edit));
                    tarnwicktest::Xdo({"key", "--clearmodifiers", "ctrl+a"});
                    tarnwicktest::Xdo({"type", "--delay", "2", text});
                }};
    }

    // The light page's list: its menu, New, and the new-light dialog's
    // point light named name.
    void AddPointLight(const char *name)
    {
        auto *tabs = DialogBar()->findChild<QTabWidget *>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(ClickAt(tabs->tabBar()->mapToGlobal(tabs->tabBar()->tabRect(1).center())), "");
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return tabs->currentIndex() == 1;
        }));
        auto *page = dynamic_cast<ZurenderLightManager *>(DialogBar()->GetManager(1));
        ASSERT_NE(page, nullptr);
        auto *list = dynamic_cast<LcListCtrl *>(page->GetList().GetWindow());
        ASSERT_TRUE(list && list->isVisible());
        const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(State()));
        const int before = lights ? lights->GetNum() : 0;
        // Away from the entries, where nothing is selected.
        const QPoint empty = list->viewport()->mapToGlobal(
            QPoint(list->viewport()->width() * 3 / 4, list->viewport()->height() * 3 / 4));
        const auto newItem = [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            for (QAction *action : menu ? menu->actions() : QList<QAction *>())
                if (action->isEnabled() && action->text().remove(u'&').startsWith(QStringLiteral("New")))
                    return action;
            return static_cast<QAction *>(nullptr);
        };
        ASSERT_NO_FATAL_FAILURE(
            Run({{"the list's menu", [] { return true; },
                  [empty] {
                      tarnwicktest::Xdo({"mousemove", "--sync", std::to_string(empty.x()),
                                         std::to_string(empty.y()), "mousedown", "3"});
                  }},
                 {"the open menu", [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
                  [] {
                      tarnwicktest::Xdo({"mouseup", "3"});
                  }},
                 {"New in the list's menu", [newItem] { return newItem() != nullptr; },
                  [newItem] {
                      QAction *action = newItem();
                      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                      ClickAt(menu->mapToGlobal(menu->actionGeometry(action).center()));
                  }},
                 {"the new-light dialog",
                  [] { return dynamic_cast<LcLightNewDlg *>(QApplication::activeModalWidget()) != nullptr; },
                  [] {
                      auto *dialog = dynamic_cast<LcLightNewDlg *>(QApplication::activeModalWidget());
                      const int point = dialog->KindCombo()->findText(QStringLiteral("Point"));
                      EXPECT_GE(point, 0) << "the dialog offers no point light";
                      dialog->KindCombo()->setCurrentIndex(point);
                  }},
                 Focus<LcLightNewDlg>(),
                 Type<LcLightNewDlg>([](LcLightNewDlg *dialog) { return dialog->NameEdit(); }, name),
                 {"the typed name",
                  [name] {
                      auto *dialog = dynamic_cast<LcLightNewDlg *>(QApplication::activeModalWidget());
                      return dialog && dialog->NameEdit()->text() == QString::fromUtf8(name);
                  },
                  [] {
                      auto *dialog = dynamic_cast<LcLightNewDlg *>(QApplication::activeModalWidget());
                      ClickAt(Centre(dialog->OkButton()));
                  }}},
                [&] {
                    const LcOwLightsElement *now =
                        LcOwLightsElement::Get(static_cast<const LcOpState *>(State()));
                    return now && now->GetNum() == before + 1;
                }));
    }

    // File, Export Rendered Image by keys; the dialog's file, format and
    // size; OK.
    void Export(const std::string &file, int format, int sizeMode, int width = 0)
    {
        const std::string frame = std::to_string(m_frame->winId());
        const auto field = [](int control) {
            return [control](ZurenderImageExportDialog *dialog) {
                return dialog->findChild<QLineEdit *>(QString::number(control));
            };
        };
        std::vector<Step> steps{
            {"the File menu", [] { return true; },
             [frame] {
                 tarnwicktest::Xdo({"windowfocus", frame});
                 tarnwicktest::Xdo({"key", "--clearmodifiers", "alt+f"});
             }},
            {"the open File menu", OpenMenu,
             [] {
                 tarnwicktest::Xdo({"key", "--clearmodifiers", "r"});
             }},
            {"the export dialog",
             [] { return dynamic_cast<ZurenderImageExportDialog *>(QApplication::activeModalWidget()); },
             [format, sizeMode] {
                 auto *dialog = dynamic_cast<ZurenderImageExportDialog *>(QApplication::activeModalWidget());
                 dialog->findChild<QComboBox *>(QString::number(ZurenderImageExportDialog::eFORMAT))
                     ->setCurrentIndex(format);
                 dialog->findChild<QComboBox *>(QString::number(ZurenderImageExportDialog::eSIZE_MODE))
                     ->setCurrentIndex(sizeMode);
             }},
            Focus<ZurenderImageExportDialog>()};
        if (width > 0)
            steps.push_back(Type<ZurenderImageExportDialog>(field(ZurenderImageExportDialog::eWIDTH),
                                                            std::to_string(width)));
        steps.push_back(Type<ZurenderImageExportDialog>(field(ZurenderImageExportDialog::eFILE_NAME), file));
        steps.push_back({"the typed name",
                         [file] {
                             auto *dialog =
                                 dynamic_cast<ZurenderImageExportDialog *>(QApplication::activeModalWidget());
                             auto *name = dialog ? dialog->findChild<QLineEdit *>(
                                                       QString::number(ZurenderImageExportDialog::eFILE_NAME))
                                                 : nullptr;
                             return name && name->text().toStdString() == file;
                         },
                         [] {
                             tarnwicktest::Xdo({"key", "--clearmodifiers", "Return"});
                         }});
        m_told.clear();
        ASSERT_NO_FATAL_FAILURE(
            Run(std::move(steps), [] { return QApplication::activeModalWidget() == nullptr; }));
        // What the program told the user, when it did.
        EXPECT_EQ(m_told, "") << Log();
    }

    // File, Save As by keys; the file dialog given the name.
    void SaveAs(const std::string &file)
    {
        const std::string frame = std::to_string(m_frame->winId());
        ASSERT_NO_FATAL_FAILURE(
            Run({{"the File menu", [] { return true; },
                  [frame] {
                      tarnwicktest::Xdo({"windowfocus", frame});
                      tarnwicktest::Xdo({"key", "--clearmodifiers", "alt+f"});
                  }},
                 {"the open File menu", OpenMenu,
                  [] {
                      tarnwicktest::Xdo({"key", "--clearmodifiers", "a"});
                  }},
                 {"the file dialog",
                  [] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); },
                  [file] {
                      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                      // The dialog may still put its own selection into the name
                      // field once its folder listing arrives: the field gets the
                      // name too.
                      dialog->selectFile(QString::fromStdString(file));
                      if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                          name->setText(QString::fromStdString(file));
                      static_cast<QDialog *>(dialog)->accept();
                  }}},
                [file] {
                    return QApplication::activeModalWidget() == nullptr && std::filesystem::exists(file);
                }));
    }

    // The bar's Render by a click, with whatever the view's method is; the
    // picture the viewer then shows, or none when the render gave none.
    QImage RenderByTheBar(const std::string &name)
    {
        QPushButton *render = Button("Render");
        if (!render || !render->isEnabled())
            return QImage();
        EXPECT_EQ(ClickAt(Centre(render)), "");
        const bool ended = tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return !ZurenderDialogBar::IsRendering() && DialogBar()->HasRenderedImage();
            },
            60);
        EXPECT_TRUE(ended) << "the bar's render did not end with a picture";
        return ended ? Shown(name) : QImage();
    }
    // Editors, Render Options, its window moved off the view so that the
    // viewer's picture can be seen whole; null when it did not open.
    LcOptionsRender *OpenOptionsAside()
    {
        auto *options = OpenEditor<LcOptionsRender>(QStringLiteral("Render Options"));
        EXPECT_NE(options, nullptr) << "the Editors menu opened no render options";
        if (!options)
            return nullptr;
        EXPECT_TRUE(tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return QApplication::activePopupWidget() == nullptr &&
                   !DialogBar()->GetEditorsButton()->menu()->isVisible();
        }));
        const QRect screen = QApplication::primaryScreen()->geometry();
        options->window()->move(screen.right() - options->window()->frameGeometry().width(),
                                screen.bottom() - options->window()->frameGeometry().height());
        return options;
    }
    // A radio of the render options clicked, then the panel's Render: what
    // the viewer shows.
    QImage RenderWithRadio(LcOptionsRender *options, unsigned index, const std::string &name)
    {
        if (!options)
            return QImage();
        tarnwicktest::Xdo({"windowfocus", std::to_string(options->window()->winId())});
        QRadioButton *radio = options->Radio(index);
        EXPECT_TRUE(radio && radio->isVisible() && radio->isEnabled()) << index;
        if (!radio)
            return QImage();
        EXPECT_EQ(ClickAt(radio->mapToGlobal(QPoint(8, radio->height() / 2))), "");
        EXPECT_TRUE(tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return Method() == LcOptionsRender::kMethods[index];
            },
            30))
            << "the view's method is " << std::hex << Method();
        EXPECT_TRUE(radio->isChecked());
        // The render has run once the review's geometry was built for it
        // and given back: the renderer is idle before it starts too.
        const int syncs = DialogBar()->GetReviewRenderSync()->GetSyncCount();
        EXPECT_EQ(ClickAt(Centre(LfControl(options, LcOptionsRender::kRender))), "");
        EXPECT_TRUE(tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return DialogBar()->GetReviewRenderSync()->GetSyncCount() > syncs &&
                       LfApp()->IsRendererBusy() == 0 && DialogBar()->GetSession()->IsGeometryBuilt() == 0;
            },
            60))
            << "the panel's render did not run";
        return Shown(name);
    }

    // Drags Polished Steel from the library's stock archive onto the pipe
    // the picture shows largest (*target: where it was dropped), and waits
    // until the file questions of the material's preview are over.
    void DropSteelOnTheLargestPipe(const QImage &picture, Target *target)
    {
        _LtEntity *library = DialogBar()->GetManager(0)->GetTreeDirectory();
        LcTreeCtrl *tree = LibraryTree(library);
        ASSERT_NE(tree, nullptr);
        QTreeWidgetItem *archive = nullptr;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == QStringLiteral("Stock Materials"))
                archive = tree->topLevelItem(i);
        ASSERT_NE(archive, nullptr) << "no stock archive in the library's tree";
        tree->expandItem(archive);
        QApplication::processEvents();
        QTreeWidgetItem *steel = nullptr;
        for (int i = 0; i < archive->childCount(); ++i)
            if (archive->child(i)->text(0) == QStringLiteral("Polished Steel"))
                steel = archive->child(i);
        ASSERT_NE(steel, nullptr) << "the stock archive shows no Polished Steel";
        tree->scrollToItem(steel);
        QApplication::processEvents();
        CancelFileQuestions();
        ASSERT_NO_FATAL_FAILURE(FindPipe(picture, target));
        LcOmView *view = m_frame->GetActiveOmView();
        ASSERT_NO_FATAL_FAILURE(
            Drag(tree, tree->viewport()->mapToGlobal(tree->visualItemRect(steel).center()),
                 view->mapToGlobal(view->GetRenderRect().topLeft() + target->drop), target->pipe));
        ASSERT_EQ(Mappings(), std::vector<std::string>{NameOf(target->pipe) + ">Polished Steel"});
        // The file questions of the material's preview are over.
        m_cancel.stop();
    }

    std::string m_plant;
    std::unique_ptr<QTimer> m_steps;
    // The last message the program showed after a run's steps.
    std::string m_told;
};

TEST_F(RenderRoadInTheView, ARayTracedReviewDressedLitExportedKeptAndRenderedAgain)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NE(DialogBar(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseTheRayTracer());
    const QImage r0 = RenderByClick("r0.png");
    ASSERT_FALSE(r0.isNull());

    // Polished Steel from the library's stock archive onto the pipe the
    // view shows largest.
    Target target;
    ASSERT_NO_FATAL_FAILURE(DropSteelOnTheLargestPipe(r0, &target));

    // The next picture differs from the first where the pipe is seen, and
    // hardly anywhere else.
    const QImage r1 = RenderByClick("r1.png");
    ASSERT_EQ(r1.size(), r0.size());
    long inside = 0, outside = 0;
    for (int y = 0; y < r1.height(); ++y)
        for (int x = 0; x < r1.width(); ++x)
            if (!Near(r1.pixel(x, y), r0.pixel(x, y)))
                ++(target.Near(x, y) ? inside : outside);
    EXPECT_GT(inside, target.pixels / 2) << "the steel pipe does not look different";
    EXPECT_LE(double(outside), 0.005 * r1.width() * r1.height())
        << outside << " pixels changed away from the pipe";

    // A point light from the new-light dialog: brighter somewhere, darker
    // nowhere.
    ASSERT_NO_FATAL_FAILURE(AddPointLight("Lamp"));
    const QImage r2 = RenderByClick("r2.png");
    ASSERT_EQ(r2.size(), r1.size());
    long brighter = 0, darker = 0;
    for (int y = 0; y < r2.height(); ++y)
        for (int x = 0; x < r2.width(); ++x) {
            const int change = qGray(r2.pixel(x, y)) - qGray(r1.pixel(x, y));
            brighter += change > 8;
            darker += change < -2;
        }
    EXPECT_GT(double(brighter), 0.01 * r2.width() * r2.height()) << "the lamp lights nothing";
    EXPECT_LE(double(darker), 0.005 * r2.width() * r2.height()) << darker << " pixels darker with the lamp";
    // The same render again is the same picture.
    const QImage again = RenderByClick("again.png");
    EXPECT_EQ(Differing(again, r2), 0);

    // The export at the view's size writes the kept picture and renders
    // nothing: a JPEG near it and near what the viewer shows, a bitmap
    // exactly it.
    const QImage kept = Kept();
    ASSERT_EQ(kept.size(), r2.size());
    const int renders = ExportRenders();
    const std::string jpeg = m_folder + "/road.jpg", bitmap = m_folder + "/road.bmp",
                      small = m_folder + "/small.jpg";
    ASSERT_NO_FATAL_FAILURE(Export(jpeg, kJpeg, kViewsSize));
    ASSERT_NO_FATAL_FAILURE(Export(bitmap, kBitmap, kViewsSize));
    EXPECT_EQ(ExportRenders(), renders) << "the export rendered the view again";
    const std::string ppm = m_folder + "/road.ppm";
    ASSERT_EQ(std::system(("djpeg -pnm -outfile '" + ppm + "' '" + jpeg + "'").c_str()), 0);
    const QImage decoded = QImage(QString::fromStdString(ppm)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(decoded.size(), kept.size());
    EXPECT_GE(Psnr(kept, decoded), 35);
    EXPECT_GE(Psnr(r2, decoded), 35);
    const QImage written = QImage(QString::fromStdString(bitmap)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(written.size(), kept.size());
    EXPECT_EQ(Differing(written, kept), 0);
    // Another size renders.
    ASSERT_NO_FATAL_FAILURE(Export(small, kJpeg, kExplicitSize, 320));
    EXPECT_EQ(ExportRenders(), renders + 1);
    EXPECT_EQ(QImage(QString::fromStdString(small)).width(), 320);

    // Kept, ended and started again on the kept file.
    const std::string review = m_folder + "/road.tkd";
    ASSERT_NO_FATAL_FAILURE(SaveAs(review));
    const std::string pipe = NameOf(target.pipe);
    m_app->ExitInstance();
    m_app.reset();
    m_frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartProgram(review));
    EXPECT_EQ(Mappings(), std::vector<std::string>{pipe + ">Polished Steel"});
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(State()));
    ASSERT_NE(lights, nullptr);
    bool lamp = false;
    for (int i = 0; i < lights->GetNum(); ++i) {
        LtData name{};
        lamp |= LiEntityGetVariable(lights->Get(i), 0x8001, &name) == 0 && name.value.str &&
                std::string(name.value.str) == "Lamp";
    }
    EXPECT_TRUE(lamp) << "the kept review has no Lamp";
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    if (Method() != kRayTracer) {
        ASSERT_NO_FATAL_FAILURE(ChooseTheRayTracer());
    }
    EXPECT_GE(Agreement(RenderByClick("reopened.png"), r2), 0.99);
}

} // namespace

// The render options' own Render after the bar's: the panel renders the
// view through the widget layer's renderer, and the review's geometry,
// which the bar's render took away again, is there for it.
TEST_F(RenderRoadInTheView, TheRenderOptionsOwnRenderDrawsTheReviewAsTheBarsRenderDid)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NE(DialogBar(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseTheRayTracer());
    QImage r0 = RenderByClick("r0.png");
    ASSERT_FALSE(r0.isNull());
    const QImage kept = Kept();
    ASSERT_FALSE(kept.isNull());

    auto *panel = OpenEditor<LcOptionsRender>(QStringLiteral("Render Options"));
    ASSERT_NE(panel, nullptr) << "the Editors menu opened no render options";
    // The window opens at the panel's size, above its buttons.
    EXPECT_LT(panel->window()->height(), 600);
    EXPECT_EQ(panel->height(), panel->sizeHint().height());
    QWidget *render = LfControl(panel, LcOptionsRender::kRender);
    ASSERT_TRUE(render && render->isEnabled());
    // The kept picture goes, so that only the panel's render can give one.
    const LtData none = RlDataPointer(nullptr);
    LiEntitySetVariable(SessionView(), kViewImage, &none);
    const std::string before = Log();
    ASSERT_EQ(ClickAt(Centre(render)), "");
    ASSERT_TRUE(tarnwicktest::WaitFor(
        [&] {
            QApplication::processEvents();
            return LfApp()->IsRendererBusy() == 0 && !Kept().isNull();
        },
        30))
        << "the panel's Render kept no picture";
    const std::string synced = "Synced Vistrel session to Tarnwick geometry";
    EXPECT_EQ(Count(Log(), synced), Count(before, synced) + 1);
    EXPECT_EQ(Method(), kRayTracer);
    const QImage again = Kept();
    EXPECT_GE(Psnr(kept, again), 35.0) << "the panel's render is not the review the bar rendered";
    EXPECT_EQ(DialogBar()->GetReviewRenderSync()->GetSyncCount(), 1);
    // The geometry went with the render, as after the bar's.
    EXPECT_EQ(DialogBar()->GetSession()->IsGeometryBuilt(), 0);
}

// Editors, Render To File after the bar's render: a JPEG at 768 by 576 of
// the review as the view shows it, not of an empty scene.
TEST_F(RenderRoadInTheView, ARenderToAFileFromTheEditorsMenuIsAPictureOfTheReview)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NE(DialogBar(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseTheRayTracer());
    ASSERT_FALSE(RenderByClick("r0.png").isNull());

    auto *panel = OpenEditor<LcRenderToFile>(QStringLiteral("Render To File"));
    ASSERT_NE(panel, nullptr) << "the Editors menu opened no render to file";
    auto *types = static_cast<QComboBox *>(LfControl(panel, LcRenderToFile::kTypeList));
    const int jpeg = types->findText(QStringLiteral("JPEG Image"));
    ASSERT_GE(jpeg, 0);
    types->setCurrentIndex(jpeg);
    static_cast<QComboBox *>(LfControl(panel, LcRenderToFile::kSizeList))->setCurrentIndex(1);
    const std::string path = m_folder + "/view.jpg";
    static_cast<QLineEdit *>(LfControl(panel, LcRenderToFile::kFileName))
        ->setText(QString::fromStdString(path));
    // Without movie types the button under the name renders.
    QWidget *render = LfControl(panel, LcRenderToFile::kMovieOrRender);
    ASSERT_TRUE(render && render->isEnabled() && render->isVisible());
    // The Editors menu has gone from the screen, which its last click
    // left to the panel's window.
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return QApplication::activePopupWidget() == nullptr &&
               !DialogBar()->GetEditorsButton()->menu()->isVisible();
    }));
    tarnwicktest::Xdo({"windowfocus", std::to_string(panel->window()->winId())});
    ASSERT_EQ(ClickAt(Centre(render)), "");
    ASSERT_TRUE(tarnwicktest::WaitFor(
        [&] {
            QApplication::processEvents();
            return std::filesystem::exists(path) && LfApp()->IsRendererBusy() == 0;
        },
        30))
        << "nothing was written " << Log().substr(Log().size() > 3000 ? Log().size() - 3000 : 0);
    const QImage written(QString::fromStdString(path));
    ASSERT_EQ(written.size(), QSize(768, 576));
    // The plant's pipes in their colours, where an empty scene is the
    // background alone.
    std::set<QRgb> colours;
    for (int y = 0; y < written.height(); y += 4)
        for (int x = 0; x < written.width(); x += 4)
            colours.insert(written.pixel(x, y) & 0xF0F0F0);
    EXPECT_GT(colours.size(), 40u);
    EXPECT_EQ(DialogBar()->GetReviewRenderSync()->GetSyncCount(), 1);
    EXPECT_EQ(DialogBar()->GetSession()->IsGeometryBuilt(), 0);
}

namespace
{
// The ink of a line drawing: the pixels more than a sixth of the range
// away from the ground, the colour most pixels are near.
std::vector<bool> Ink(const QImage &picture)
{
    std::map<QRgb, long> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) & 0xE0E0E0];
    QRgb ground = 0;
    long best = -1;
    for (const auto &[colour, count] : counts)
        if (count > best) {
            ground = colour | 0x101010;
            best = count;
        }
    std::vector<bool> ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const int apart =
                std::max({std::abs(qRed(p) - qRed(ground)), std::abs(qGreen(p) - qGreen(ground)),
                          std::abs(qBlue(p) - qBlue(ground))});
            ink.push_back(apart > 42);
        }
    return ink;
}

double Share(const std::vector<bool> &mask)
{
    return mask.empty() ? 0 : double(std::count(mask.begin(), mask.end(), true)) / double(mask.size());
}
} // namespace

// The render options' continuous hidden line, chosen by the user's click
// and rendered by the panel's Render into the view: the viewer then shows
// a drawing of the review's visible lines on its ground, the lines the
// plain hidden line draws (joined), in place of the shaded plant.
TEST_F(RenderRoadInTheView, TheRenderOptionsContinuousHiddenLineDrawsTheReviewsVisibleLines)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NE(DialogBar(), nullptr);
    // The bar's Render first, by the review's own method.
    const QImage shaded = RenderByTheBar("shaded.png");
    ASSERT_FALSE(shaded.isNull());
    LcOptionsRender *options = OpenOptionsAside();
    ASSERT_NE(options, nullptr);
    const auto renderWith = [&](unsigned index, const std::string &name) {
        return RenderWithRadio(options, index, name);
    };
    const auto joined = [] {
        LtData d{};
        return LiControlGet(LcOptionsRender::kContinuousControl, &d) == 0 && d.value.n32 != 0;
    };
    const QImage continuous = renderWith(10, "continuous.png");
    EXPECT_EQ(Method(), 0x190001u);
    EXPECT_TRUE(joined());
    const QImage hidden = renderWith(1, "hidden.png");
    EXPECT_FALSE(joined());
    ASSERT_FALSE(continuous.isNull());
    ASSERT_EQ(hidden.size(), continuous.size());
    ASSERT_EQ(shaded.size(), continuous.size());
    const double pixels = double(continuous.width()) * continuous.height();
    // Lines on a plain ground.
    const double inked = Share(Ink(continuous));
    EXPECT_GT(inked, 0.003) << "hardly any lines";
    EXPECT_LT(inked, 0.3) << "not a line drawing";
    // The plain hidden line's lines, though drawn as joined runs (the
    // switch reached the renderer); not the shaded picture.
    EXPECT_LT(Differing(continuous, hidden) / pixels, 0.02);
    EXPECT_GT(Differing(continuous, hidden), 0);
    EXPECT_GT(Differing(continuous, shaded) / pixels, 0.05);
    EXPECT_EQ(DialogBar()->GetSession()->IsGeometryBuilt(), 0);
}

// The render options' wireframe chosen by the user's click after the bar
// rendered the review by its own style: the choice stays the view's method
// through the panel's Render and the bar's next Render. A new view starts
// with the wireframe's method, which the bar's sync before each render
// once took for "nothing chosen" and replaced by the review's style; the
// view shows no radio checked while it draws by that style.
TEST_F(RenderRoadInTheView, TheRenderOptionsWireframeStaysTheViewsMethodThroughItsRenders)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NE(DialogBar(), nullptr);
    const QImage shaded = RenderByTheBar("shaded.png");
    ASSERT_FALSE(shaded.isNull());
    EXPECT_EQ(Method(), kReviewStyle) << "the review's own render did not draw by its style";
    LcOptionsRender *options = OpenOptionsAside();
    ASSERT_NE(options, nullptr);
    for (unsigned i = 0; i < LcOptionsRender::kRadioCount; ++i)
        EXPECT_FALSE(options->Radio(i)->isChecked()) << "the review's style shows as radio " << i;
    // The first render after the panel was moved off the view: the
    // viewer's window is uncovered as it ends, and shows the wireframe.
    const QImage wire = RenderWithRadio(options, 0, "wireframe.png");
    EXPECT_EQ(Method(), LcOptionsRender::kMethods[0]) << "the panel's render took the wireframe away";
    EXPECT_TRUE(options->Radio(0)->isChecked());
    RenderByTheBar("wireframe-bar.png");
    EXPECT_EQ(Method(), LcOptionsRender::kMethods[0]) << "the bar's render took the wireframe away";
    // Another method and back: each stays.
    const QImage hidden = RenderWithRadio(options, 1, "hidden.png");
    EXPECT_EQ(Method(), LcOptionsRender::kMethods[1]);
    const QImage again = RenderWithRadio(options, 0, "wireframe-again.png");
    EXPECT_EQ(Method(), LcOptionsRender::kMethods[0]);
    EXPECT_GE(Agreement(again, wire), 0.99) << "the same wireframe drawn differently";
    // A redraw of the viewer keeps the panel's picture, as it keeps the
    // bar's.
    ViewerWindow()->InvalidateRect();
    ViewerWindow()->UpdateWindow();
    EXPECT_GE(Agreement(Shown("wireframe-redrawn.png"), again), 0.99)
        << "the viewer drew its own picture again";
    // Every edge on a cleared ground: more lines than the hidden line's
    // visible ones, none of the shaded picture.
    ASSERT_EQ(wire.size(), shaded.size());
    ASSERT_EQ(hidden.size(), shaded.size());
    const double inked = Share(Ink(wire));
    EXPECT_GT(inked, 0.003) << "hardly any lines";
    EXPECT_LT(inked, 0.3) << "not a line drawing";
    EXPECT_GT(inked, Share(Ink(hidden)) * 1.1) << "no more lines than the visible ones";
    EXPECT_GT(Differing(wire, shaded) / (double(wire.width()) * wire.height()), 0.05);
    EXPECT_EQ(DialogBar()->GetSession()->IsGeometryBuilt(), 0);
}

// Render Options' hidden line and continuous hidden line, each rendered by
// the panel, then Editors, Render To File as a JPEG: the method stays the
// one chosen, and the file is a line drawing of the review, its lines on a
// cleared ground (the file driver once got no file: the JPEG went to the
// standard output and the user was told it could not be written; and the
// picture was left as the memory happened to be).
TEST_F(RenderRoadInTheView, ARenderToAFileWithALineMethodIsTheReviewsLinesOnAClearedGround)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NE(DialogBar(), nullptr);
    QPushButton *barRender = Button("Render");
    ASSERT_TRUE(barRender && barRender->isEnabled());
    ASSERT_EQ(ClickAt(Centre(barRender)), "");
    ASSERT_TRUE(tarnwicktest::WaitFor(
        [&] {
            QApplication::processEvents();
            return !ZurenderDialogBar::IsRendering() && DialogBar()->HasRenderedImage();
        },
        60))
        << "the bar's render did not end with a picture";
    const auto menuGone = [&] {
        return tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return QApplication::activePopupWidget() == nullptr &&
                   !DialogBar()->GetEditorsButton()->menu()->isVisible();
        });
    };
    // The hidden line in the viewer before the first render to a file.
    QImage hiddenBefore;
    // The radios of the hidden line and the continuous hidden line.
    for (const unsigned radioIndex : {1u, 10u}) {
        SCOPED_TRACE(radioIndex);
        auto *options = OpenEditor<LcOptionsRender>(QStringLiteral("Render Options"));
        ASSERT_NE(options, nullptr) << "the Editors menu opened no render options";
        ASSERT_TRUE(menuGone());
        // Moved off the view, so that the viewer's picture can be seen whole.
        const QRect screen = QApplication::primaryScreen()->geometry();
        options->window()->move(screen.right() - options->window()->frameGeometry().width(),
                                screen.bottom() - options->window()->frameGeometry().height());
        tarnwicktest::Xdo({"windowfocus", std::to_string(options->window()->winId())});
        QRadioButton *radio = options->Radio(radioIndex);
        ASSERT_TRUE(radio && radio->isVisible() && radio->isEnabled());
        ASSERT_EQ(ClickAt(radio->mapToGlobal(QPoint(8, radio->height() / 2))), "");
        ASSERT_TRUE(tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return Method() == LcOptionsRender::kMethods[radioIndex];
            },
            30))
            << "the view's method is " << std::hex << Method();
        // The panel's Render draws the view by the chosen method, which
        // stays the view's.
        ASSERT_EQ(ClickAt(Centre(LfControl(options, LcOptionsRender::kRender))), "");
        ASSERT_TRUE(tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return LfApp()->IsRendererBusy() == 0;
            },
            60));
        EXPECT_EQ(Method(), LcOptionsRender::kMethods[radioIndex])
            << "the render took the chosen method away";
        // What the viewer shows (kept to look at with TK_KEEP_SCREENSHOTS).
        const QImage viewed = Shown("viewer" + std::to_string(radioIndex) + ".png");
        if (radioIndex == 1)
            hiddenBefore = viewed;
        QPushButton *ok = nullptr;
        for (QPushButton *button : options->window()->findChildren<QPushButton *>())
            if (button->isVisible() && button->text().remove(u'&') == QStringLiteral("OK"))
                ok = button;
        ASSERT_NE(ok, nullptr);
        ASSERT_EQ(ClickAt(Centre(ok)), "");
        ASSERT_TRUE(tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return ShownWidget<LcOptionsRender>() == nullptr;
            },
            30));

        auto *panel = OpenEditor<LcRenderToFile>(QStringLiteral("Render To File"));
        ASSERT_NE(panel, nullptr) << "the Editors menu opened no render to file";
        auto *types = static_cast<QComboBox *>(LfControl(panel, LcRenderToFile::kTypeList));
        const int jpeg = types->findText(QStringLiteral("JPEG Image"));
        ASSERT_GE(jpeg, 0);
        types->setCurrentIndex(jpeg);
        static_cast<QComboBox *>(LfControl(panel, LcRenderToFile::kSizeList))->setCurrentIndex(1);
        // The view's own method, not a quality's.
        static_cast<QComboBox *>(LfControl(panel, LcRenderToFile::kQualityList))->setCurrentIndex(3);
        const std::string path = m_folder + "/lines" + std::to_string(radioIndex) + ".jpg";
        static_cast<QLineEdit *>(LfControl(panel, LcRenderToFile::kFileName))
            ->setText(QString::fromStdString(path));
        QWidget *render = LfControl(panel, LcRenderToFile::kMovieOrRender);
        ASSERT_TRUE(render && render->isEnabled() && render->isVisible());
        ASSERT_TRUE(menuGone());
        tarnwicktest::Xdo({"windowfocus", std::to_string(panel->window()->winId())});
        ASSERT_EQ(ClickAt(Centre(render)), "");
        // A message box the render opens ends the wait, and is told.
        tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return (std::filesystem::exists(path) && LfApp()->IsRendererBusy() == 0) ||
                       QApplication::activeModalWidget() != nullptr;
            },
            30);
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            const std::string told = box->text().toStdString();
            box->reject();
            FAIL() << "the render said: " << told;
        }
        ASSERT_TRUE(std::filesystem::exists(path)) << "nothing was written";
        EXPECT_EQ(Method(), LcOptionsRender::kMethods[radioIndex]);
        const QImage written(QString::fromStdString(path));
        ASSERT_EQ(written.size(), QSize(768, 576));
        if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
            written.save(
                QString::fromStdString(std::string(keep) + "/lines" + std::to_string(radioIndex) + ".png"));
        // A line drawing on a plain light ground.
        const double pixels = double(written.width()) * written.height();
        long light = 0;
        for (int y = 0; y < written.height(); ++y)
            for (int x = 0; x < written.width(); ++x)
                light += qGray(written.pixel(x, y)) > 230;
        EXPECT_GT(light / pixels, 0.6) << "the ground is not cleared";
        const double inked = Share(Ink(written));
        EXPECT_GT(inked, 0.003) << "hardly any lines";
        EXPECT_LT(inked, 0.3) << "not a line drawing";
        // The panel's window goes before the next choice.
        panel->window()->close();
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return ShownWidget<LcRenderToFile>() == nullptr;
        }));
    }
    // The viewer's next line render looks as before the renders to files
    // (it once drew its lines over the file render's white ground, and
    // before that over the picture the viewer showed).
    LcOptionsRender *options = OpenOptionsAside();
    ASSERT_NE(options, nullptr);
    const QImage hiddenAfter = RenderWithRadio(options, 1, "viewer1-after.png");
    ASSERT_FALSE(hiddenBefore.isNull());
    ASSERT_EQ(hiddenAfter.size(), hiddenBefore.size());
    EXPECT_LT(Differing(hiddenAfter, hiddenBefore) / (double(hiddenAfter.width()) * hiddenAfter.height()),
              0.01);
    EXPECT_EQ(DialogBar()->GetSession()->IsGeometryBuilt(), 0);
}

namespace
{

QImage Read(const std::string &path)
{
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

// The largest difference of a channel between a and b; 256 for pictures
// of different sizes.
int Furthest(const QImage &a, const QImage &b)
{
    if (a.isNull() || a.size() != b.size())
        return 256;
    int furthest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                furthest = std::max(furthest, std::abs(d));
        }
    return furthest;
}

} // namespace

// The interactive renderer chosen in the render options: the bar's render
// makes the view's cache, and an export of another size renders a copy of
// the view from that cache, which the view keeps (the window repaints
// during the export without drawing into the export's picture). After
// Polished Steel is dropped on a pipe the next export of that size is
// rendered from the cache (the status bar says so), shows the steel, and is
// the picture a fresh regeneration of that size gives.
TEST_F(RenderRoadInTheView, AnInteractiveExportKeepsTheViewsCacheAndShowsAMaterialDroppedSince)
{
    const unsigned short *shipped = LcUResource::FindString(ZurenderNotify::kCacheRenderingKey);
    const std::string fromCache =
        shipped ? QString::fromUtf16(reinterpret_cast<const char16_t *>(shipped)).toStdString()
                : "Rendered from the interactive cache: only what changed was shaded again.";
    const auto status = [this] { return m_frame->GetStatusPaneText(LcOmFrame::ePANE_MESSAGE).toStdString(); };
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NE(DialogBar(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseMethod(kInteractiveRadio, kInteractive));
    const QImage r0 = RenderByTheBar("iir0.png");
    ASSERT_FALSE(r0.isNull());
    RlIIRObject *held = LiIIRObjectGet();
    ASSERT_NE(held, nullptr) << "the bar's render made no cache";

    const int width = 200, other = 160;
    const std::string first = m_folder + "/first.bmp", second = m_folder + "/second.bmp",
                      aside = m_folder + "/aside.bmp", fresh = m_folder + "/fresh.bmp";
    const int renders = ExportRenders();
    ASSERT_NO_FATAL_FAILURE(Export(first, kBitmap, kExplicitSize, width));
    EXPECT_EQ(ExportRenders(), renders + 1);
    ASSERT_EQ(LiIIRObjectGet(), held) << "the export ended the view's cache";
    EXPECT_EQ(int(held->width), width) << "the export's copy did not render from the view's cache";
    const QImage a = Read(first);
    ASSERT_EQ(a.width(), width);
    EXPECT_NE(status(), fromCache) << "an export of another size than the window's regenerates";

    // Polished Steel onto the pipe the view shows largest.
    Target target;
    ASSERT_NO_FATAL_FAILURE(DropSteelOnTheLargestPipe(r0, &target));

    ASSERT_NO_FATAL_FAILURE(Export(second, kBitmap, kExplicitSize, width));
    EXPECT_EQ(ExportRenders(), renders + 2);
    EXPECT_EQ(LiIIRObjectGet(), held);
    const QImage b = Read(second);
    ASSERT_EQ(b.size(), a.size());
    long changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += !Near(a.pixel(x, y), b.pixel(x, y));
    EXPECT_GT(changed, 50) << "the steel pipe does not show";
    EXPECT_LT(changed, long(a.width()) * a.height() / 4) << "more changed than the pipe";
    EXPECT_EQ(status(), fromCache) << "the export after the material change was not rendered from the cache";

    // An export of another size regenerates the cache, and the next of the
    // first size regenerates it again: a fresh picture of the steel pipe.
    ASSERT_NO_FATAL_FAILURE(Export(aside, kBitmap, kExplicitSize, other));
    EXPECT_EQ(int(held->width), other);
    ASSERT_NO_FATAL_FAILURE(Export(fresh, kBitmap, kExplicitSize, width));
    EXPECT_EQ(ExportRenders(), renders + 4);
    EXPECT_EQ(LiIIRObjectGet(), held);
    EXPECT_LE(Furthest(b, Read(fresh)), 1) << "the export is not the regeneration's picture";
    EXPECT_NE(status(), fromCache) << "a regeneration kept the cache rendering's sign";
}

namespace
{

// Radiosity as the user gets it, on a small review lit by a point light
// the light page made: the Editors menu's radiosity editor chooses the
// scene's refinement and carries the radiosity bar, whose switch turns the
// session view's radiosity on and whose "compute again" solves afresh.
// The picture the bar's Render keeps then shows the solved light; the
// solve uses the refinement the editor made, and the editor's choice
// changes the picture only when the solution is computed again.
class RadiosityInTheView : public RenderRoadInTheView
{
protected:
    // The bar's switches and the numbers of the view's radiosity control.
    static constexpr unsigned kComputeAgain = 1102, kRadiositySwitch = 1101, kShowMeshes = 1114;
    static constexpr LtNat32 kViewRadiosityControl = 0xB08414, kRadiosityOn = 1432, kGetArgument = 10,
                             kQueryValue = 0x170002;
    // The radiosity module's refinement in use, and a reference's record.
    static constexpr LtNat32 kRefinementInUse = 0x60041, kReferenceRecord = 0x1000005;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-radiosity"));
        m_plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(m_plant, 300, {}), "");
        ASSERT_NO_FATAL_FAILURE(StartProgram(m_plant));
    }
    // A dim point light made on the light page, as its new-light dialog
    // makes one: bright enough to light the plant, dim enough that the
    // solved light does not burn the picture out.
    void AddLamp()
    {
        auto *page = dynamic_cast<ZurenderLightManager *>(DialogBar()->GetManager(1));
        ASSERT_NE(page, nullptr);
        LtShader shader = LiShaderCreate(0x50008, "point");
        ASSERT_NE(shader, nullptr);
        const LtData intensity = RlDataReal(0.05, LtTypeFloat);
        LiShaderSetArg(shader, "intensity", &intensity);
        page->CreateNewLight(reinterpret_cast<const unsigned short *>(u"Lamp"), shader);
        LiShaderDestroy(shader);
        QApplication::processEvents();
    }
    // The bar's Render clicked: the picture the view keeps.
    QImage Render(const std::string &name)
    {
        QPushButton *render = Button("Render");
        if (!render || !render->isEnabled())
            return QImage();
        EXPECT_EQ(ClickAt(Centre(render)), "");
        EXPECT_TRUE(tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return !ZurenderDialogBar::IsRendering() && DialogBar()->HasRenderedImage();
            },
            60))
            << "the render did not end with a picture";
        const QImage kept = Kept();
        kept.save(QString::fromStdString(m_folder + "/" + name + ".png"));
        return kept;
    }
    // Whether the view's radiosity control is switched on.
    bool RadiosityOn() const
    {
        LtData control{};
        if (LiEntityGetVariable(SessionView(), kViewRadiosityControl, &control) != 0 || !control.value.ptr)
            return false;
        LtData value{};
        RlShaderDescArgBlock block{kRadiosityOn, kQueryValue, &value};
        return !(LiEntityAction(static_cast<_LtEntity *>(control.value.ptr), kGetArgument,
                                reinterpret_cast<LtData *>(&block)) &
                 2) &&
               value.value.n32;
    }
    // A button of the radiosity bar clicked with xdotool; waits until the
    // event has been handled.
    static void Press(LcBar *bar, unsigned command)
    {
        QAction *action = bar->CommandButton(command);
        ASSERT_NE(action, nullptr) << command;
        ASSERT_TRUE(action->isEnabled()) << command;
        QWidget *button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        int pressed = 0;
        const QMetaObject::Connection seen =
            QObject::connect(action, &QAction::triggered, bar, [&pressed] { ++pressed; });
        ASSERT_EQ(ClickAt(Centre(button)), "");
        const bool handled = tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return pressed > 0;
            },
            30);
        QObject::disconnect(seen);
        ASSERT_TRUE(handled) << "the click on " << command << " reached no button";
    }
    static void Choose(LcRadiosityEditorBasic *editor, int position)
    {
        auto *combo = static_cast<QComboBox *>(LfControl(editor, LcRadiosityEditorBasic::kCriterion));
        combo->setCurrentIndex(position);
        emit combo->activated(position);
        QApplication::processEvents();
    }
    static void *InUse()
    {
        LtData refinement{};
        return LiControlGet(kRefinementInUse, &refinement) == 0 ? refinement.value.ptr : nullptr;
    }
    static void *RecordOf(_LtEntity *reference)
    {
        LtData record{};
        return reference && LiEntityGetVariable(reference, kReferenceRecord, &record) == 0 ? record.value.ptr
                                                                                           : nullptr;
    }
    // Pixels that differ by more than two levels in a channel, and how much
    // brighter b is than a over them (mean grey level).
    struct Change
    {
        long pixels = 0;
        double brighter = 0;
    };
    static Change Compare(const QImage &a, const QImage &b)
    {
        Change change;
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (!Near(a.pixel(x, y), b.pixel(x, y))) {
                    ++change.pixels;
                    sum += qGray(b.pixel(x, y)) - qGray(a.pixel(x, y));
                }
        change.brighter = change.pixels ? sum / double(change.pixels) : 0;
        return change;
    }
};

TEST_F(RadiosityInTheView, TheEditorsRefinementIsSolvedAndItsBarSwitchesThePictureToRadiosity)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NE(DialogBar(), nullptr);
    ASSERT_NO_FATAL_FAILURE(AddLamp());
    const QImage plain = Render("plain");
    ASSERT_FALSE(plain.isNull());
    const long all = long(plain.width()) * plain.height();
    EXPECT_FALSE(RadiosityOn()) << "the view starts with its radiosity off";

    auto *window = OpenEditor<LcRadiosityEditor>(QStringLiteral("Radiosity Editor"));
    ASSERT_NE(window, nullptr) << "the Editors menu opened no radiosity editor";
    auto *editor = dynamic_cast<LcRadiosityEditorBasic *>(window->Held()->GetWindow());
    ASSERT_NE(editor, nullptr);
    auto *bar = window->findChild<LcBar *>();
    ASSERT_NE(bar, nullptr) << "the radiosity editor carries no radiosity bar";
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->CommandButton(kRadiositySwitch) && bar->CommandButton(kRadiositySwitch)->isEnabled());
    EXPECT_FALSE(bar->CommandButton(kComputeAgain)->isEnabled()) << "compute again with the radiosity off";
    EXPECT_FALSE(bar->CommandButton(kShowMeshes)->isEnabled());

    // Position 3, then the bar's switch: the view solves with the editor's
    // refinement and shows the light the lamp sends round the plant.
    Choose(editor, 3);
    _LtEntity *reference = editor->Reference();
    ASSERT_NE(reference, nullptr);
    ASSERT_NO_FATAL_FAILURE(Press(bar, kRadiositySwitch));
    ASSERT_TRUE(RadiosityOn()) << "the bar's switch did not switch the view's radiosity on";
    EXPECT_TRUE(bar->CommandButton(kRadiositySwitch)->isChecked());
    EXPECT_TRUE(bar->CommandButton(kComputeAgain)->isEnabled());
    EXPECT_TRUE(bar->CommandButton(kShowMeshes)->isEnabled());
    const QImage solved = Render("solved");
    ASSERT_EQ(solved.size(), plain.size());
    ASSERT_NE(RecordOf(reference), nullptr);
    EXPECT_EQ(InUse(), RecordOf(reference)) << "the solve does not use the editor's refinement";
    // The plant's faces the lamp's light reaches after a bounce are
    // brighter: over 2 % of the picture, by over 8 grey levels on average.
    const Change lit = Compare(plain, solved);
    EXPECT_GT(lit.pixels, all / 50) << "the solved light changes too little of the picture";
    EXPECT_GT(lit.brighter, 8.0) << "the solved picture is not brighter";

    // Position 0 destroys the refinement; the solution stands until it is
    // computed again, so the picture stays.
    Choose(editor, 0);
    EXPECT_EQ(editor->Reference(), nullptr);
    const Change kept = Compare(solved, Render("kept"));
    EXPECT_EQ(kept.pixels, 0) << "choosing a refinement alone changed the picture";
    // Computed again without a refinement: the module's own, and another
    // picture.
    ASSERT_NO_FATAL_FAILURE(Press(bar, kComputeAgain));
    const QImage unrefined = Render("unrefined");
    EXPECT_NE(InUse(), nullptr);
    EXPECT_GT(Compare(solved, unrefined).pixels, 100) << "the refinement does not change the solution";
    EXPECT_GT(Compare(plain, unrefined).pixels, all / 50) << "without a refinement nothing is solved";
    // Position 3 again, computed again: the first solved picture exactly.
    Choose(editor, 3);
    ASSERT_NO_FATAL_FAILURE(Press(bar, kComputeAgain));
    EXPECT_EQ(Compare(solved, Render("again")).pixels, 0);
    EXPECT_EQ(InUse(), RecordOf(editor->Reference()));

    // Switched off, the view draws as it did before.
    ASSERT_NO_FATAL_FAILURE(Press(bar, kRadiositySwitch));
    EXPECT_FALSE(RadiosityOn());
    EXPECT_FALSE(bar->CommandButton(kRadiositySwitch)->isChecked());
    EXPECT_FALSE(bar->CommandButton(kComputeAgain)->isEnabled());
    EXPECT_EQ(Compare(plain, Render("off")).pixels, 0) << "switched off, the picture is not the plain one";
}

} // namespace
