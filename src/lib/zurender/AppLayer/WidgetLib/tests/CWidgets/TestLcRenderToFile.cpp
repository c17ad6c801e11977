// The render-to-file panel: which types it lists, how the controls follow
// the choices, what a render writes (read back by outside tools), and the
// files it must leave alone when nothing renders or the name is hostile.
#include "Api/RenderGate.h"
#include "CWidgets/RenderDriversSupport.h"

#include "PrintUtils/PrintTestSupport.h"
#include "RoadScene.h"
#include "TkTestCommandOutput.h"
#include "WidgetLibTestSupport.h"

#include "CWidgets/LcRenderToFile.h"
#include "CWidgets/LcRenderToFileSettings.h"
#include "PrintUtils/LcCustomiseSize.h"
#include "PrintUtils/LfNotifyText.h"
#include "Widgets/LcWidgetRenderToFile.h"
#include "lidriver.h"
#include "ligeom.h"
#include "liqtvr.h"
#include "liview.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPrinterInfo>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

// The visible modal dialog of type T, once the event loop runs it.
template <typename T>
T *Shown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = dynamic_cast<T *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

std::string Slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RenderToFile : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        InstallRenderDrivers();
        LcRenderToFileSettings::Reset();
        char pattern[] = "/tmp/wlrender-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        session = LiEntityCreateSession("render to file", nullptr);
        LtView camera = LiViewCreate();
        view = LiEntityCreateSessionView("render view", session, LiDriverFindFromName("lidrvnul"), nullptr,
                                         camera);
        LiViewDestroy(camera);
        ASSERT_NE(view, nullptr);
        const LtData method = RlDataNat32(0x170001, LtTypeEnum);
        LiEntitySetVariable(view, 0xB08014, &method);
        parent.resize(500, 400);
    }
    void TearDown() override
    {
        widget.reset();
        if (view)
            LiEntityDestroy(view);
        if (session)
            LiEntityDestroy(session);
        LcRenderToFileSettings::Reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        WidgetLibTest::TearDown();
    }
    LcRenderToFile *Open(bool movies = false)
    {
        widget = std::make_unique<LcWidgetRenderToFile>();
        EXPECT_EQ(widget->Create(&parent, "Render To File", 0), 0u);
        auto *panel = dynamic_cast<LcRenderToFile *>(widget->GetWindow());
        if (!panel)
            return nullptr;
        if (movies)
            widget->ExposeQTVRControls(1);
        panel->LFM_SetSessionView(view, 1);
        return panel;
    }
    static QComboBox *List(LcRenderToFile *panel, unsigned id)
    {
        return static_cast<QComboBox *>(LfControl(panel, id));
    }
    static QPushButton *Button(LcRenderToFile *panel, unsigned id)
    {
        return static_cast<QPushButton *>(LfControl(panel, id));
    }
    static std::vector<std::string> Items(QComboBox *list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->itemText(i).toStdString());
        return out;
    }
    // Chooses an output type through the type list.
    static void ChooseType(LcRenderToFile *panel, unsigned type)
    {
        const unsigned position = RenderFileTypePosition(type);
        ASSERT_LT(position, 12u) << type;
        List(panel, LcRenderToFile::kTypeList)->setCurrentIndex(static_cast<int>(position));
    }
    static void TypeName(LcRenderToFile *panel, const std::string &name)
    {
        static_cast<QLineEdit *>(LfControl(panel, LcRenderToFile::kFileName))
            ->setText(QString::fromStdString(name));
    }
    static void InstallMovieModule()
    {
        if (LiModuleIsInitialised(RL_QTVR_MODULE, 0) != 0) {
            ASSERT_EQ(LiInstallModule(LiEntryQuickTimeVR), 0u);
            ASSERT_EQ(LiSystemStart(), 0u);
        }
    }
    // The camera of the model's views: from a corner above, perspective.
    static void ModelCamera(LtView camera)
    {
        const double from[3] = {5, -6, 3}, to[3] = {0.6, 0.5, 0}, up[3] = {0, 0, 1};
        LiViewSetPinhole(camera, from, to, up, 2, 40);
    }
    // A sphere and a box in the session, and the panel's view looking at
    // them with the given render method.
    void PlaceModel(LtNat32 method)
    {
        LtReference *list = nullptr;
        for (RoadMesh mesh : {RoadSphere(48, 24), RoadBox()})
            if (_LtPrimitive *p = RoadPrimitive(mesh))
                list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(p));
        LtData models[3] = {RlDataNat32(36), RlDataNat32(0), RlDataPointer(list)};
        ASSERT_EQ(LiEntityAction(session, 0xC08007, models) & 2, 0u);
        LtView camera = LiViewCreate();
        ModelCamera(camera);
        LiEntityDestroy(view);
        view = LiEntityCreateSessionView("render view", session, LiDriverFindFromName("lidrvnul"), nullptr,
                                         camera);
        LiViewDestroy(camera);
        ASSERT_NE(view, nullptr);
        const LtData chosen = RlDataNat32(method, LtTypeEnum);
        LiEntitySetVariable(view, 0xB08014, &chosen);
    }
    std::string folder;
    _LtEntity *session = nullptr;
    _LtEntity *view = nullptr;
    RecordingWnd parent;
    std::unique_ptr<LcWidgetRenderToFile> widget;
};
} // namespace

TEST_F(RenderToFile, WithoutMovieControlsTheListHasNoMoviesAndNeverTheRliType)
{
    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    const std::vector<std::string> items = Items(List(panel, LcRenderToFile::kTypeList));
    std::vector<std::string> expected;
    for (unsigned t = 0; t < kRenderFileNone; ++t)
        if (t != kRenderFileRli && t != kRenderFilePanorama && t != kRenderFileObjectMovie &&
            RenderFileTypeDriver(t))
            expected.push_back(LfNotifyText(RenderFileType(t).stringId).toStdString());
    EXPECT_EQ(items, expected);
    for (int id : {9461, 9460, 9463})
        EXPECT_EQ(std::count(items.begin(), items.end(), LfNotifyText(id).toStdString()), 0) << id;
    // The JPEG, EXR and printer types are there, and the first available
    // type is the one chosen.
    EXPECT_NE(RenderFileTypePosition(kRenderFileJpeg), 12u);
    EXPECT_NE(RenderFileTypePosition(kRenderFileExr), 12u);
    EXPECT_NE(RenderFileTypePosition(kRenderFilePrinter), 12u);
    EXPECT_EQ(LcRenderToFileSettings::Get().outputType, RenderFileTypeFromPosition(0));
    // The widget exists because the ".rli" driver counts when it is made.
    EXPECT_NE(RenderFileTypesFindDrivers(1, 1), RenderFileTypesFindDrivers(0, 0));
    EXPECT_TRUE(Button(panel, LcRenderToFile::kRender)->isHidden());
    EXPECT_EQ(Button(panel, LcRenderToFile::kMovieOrRender)->text(), LfNotifyText(9457));
}

TEST_F(RenderToFile, MovieControlsAddTheMovieTypesAndTheirButtons)
{
    InstallMovieModule();
    LcRenderToFile *panel = Open(true);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->MovieControls(), 1);
    const std::vector<std::string> items = Items(List(panel, LcRenderToFile::kTypeList));
    EXPECT_EQ(std::count(items.begin(), items.end(), LfNotifyText(9461).toStdString()), 1);
    EXPECT_EQ(std::count(items.begin(), items.end(), LfNotifyText(9460).toStdString()), 1);
    EXPECT_FALSE(Button(panel, LcRenderToFile::kRender)->isHidden());
    EXPECT_EQ(Button(panel, LcRenderToFile::kMovieOrRender)->text(), LfNotifyText(9368));
    ChooseType(panel, kRenderFileObjectMovie);
    EXPECT_TRUE(Button(panel, LcRenderToFile::kMovieOrRender)->isEnabled());
    EXPECT_TRUE(List(panel, LcRenderToFile::kSizeList)->isEnabled());
    ChooseType(panel, kRenderFilePanorama);
    EXPECT_FALSE(Button(panel, LcRenderToFile::kMovieOrRender)->isEnabled());
    EXPECT_FALSE(List(panel, LcRenderToFile::kSizeList)->isEnabled());
    EXPECT_FALSE(Button(panel, LcRenderToFile::kCustomise)->isEnabled());
    widget->ExposeQTVRControls(0);
    EXPECT_EQ(panel->MovieControls(), 0);
    EXPECT_EQ(RenderFileTypePosition(kRenderFilePanorama), 12u);
}

TEST_F(RenderToFile, ChangingTheTypeChangesTheExtensionInTheName)
{
    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    struct Case
    {
        const char *name;
        unsigned from, to;
        const char *after;
    };
    const Case cases[] = {
        {"shots/x.tga", kRenderFileTarga, kRenderFileBitmap, "shots/x.bmp"},
        {"x.png", kRenderFileTarga, kRenderFileBitmap, "x.png"},
        {"a.jpg", kRenderFileJpeg, kRenderFileExr, "a.exr"},
        // The printer has no extension: the name stays.
        {"a.jpg", kRenderFileJpeg, kRenderFilePrinter, "a.jpg"},
    };
    for (const Case &c : cases) {
        ChooseType(panel, c.from);
        TypeName(panel, c.name);
        ChooseType(panel, c.to);
        EXPECT_EQ(LcRenderToFileSettings::Get().fileName, c.after) << c.name;
        EXPECT_EQ(static_cast<QLineEdit *>(LfControl(panel, LcRenderToFile::kFileName))->text().toStdString(),
                  c.after);
    }
}

TEST_F(RenderToFile, TheControlsFollowTheChoices)
{
    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    QPushButton *render = Button(panel, LcRenderToFile::kMovieOrRender);
    ChooseType(panel, kRenderFileJpeg);
    TypeName(panel, "");
    EXPECT_FALSE(render->isEnabled());
    TypeName(panel, "a.jpg");
    EXPECT_TRUE(render->isEnabled());
    TypeName(panel, "");
    ChooseType(panel, kRenderFilePrinter);
    EXPECT_TRUE(render->isEnabled()) << "the printer needs no name";
    EXPECT_FALSE(LfControl(panel, LcRenderToFile::kFileName)->isEnabled());
    EXPECT_FALSE(LfControl(panel, LcRenderToFile::kBrowse)->isEnabled());
    EXPECT_EQ(List(panel, LcRenderToFile::kSizeList)->itemText(0).toStdString(),
              LfNotifyText(9448).toStdString() + " (768*576)");
    // The ".epx" type renders with its own method: no quality.
    LcRenderToFileSettings::Get().outputType = kRenderFileEpx;
    panel->Refresh();
    EXPECT_FALSE(List(panel, LcRenderToFile::kQualityList)->isEnabled());
    EXPECT_FALSE(LfControl(panel, LcRenderToFile::kQualityCaption)->isEnabled());
    ChooseType(panel, kRenderFileJpeg);
    EXPECT_TRUE(List(panel, LcRenderToFile::kQualityList)->isEnabled());
    // Customising is for the custom size and the printer page only.
    for (int kind : {0, 1, 2, 3}) {
        List(panel, LcRenderToFile::kSizeList)->setCurrentIndex(kind);
        EXPECT_EQ(Button(panel, LcRenderToFile::kCustomise)->isEnabled(), kind == 0 || kind == 3) << kind;
    }
    // Without a session view nothing can be used.
    panel->LFM_DeleteEntity(view, nullptr);
    EXPECT_EQ(panel->SessionView(), nullptr);
    EXPECT_FALSE(List(panel, LcRenderToFile::kTypeList)->isEnabled());
}

TEST_F(RenderToFile, TheSizeDialogSetsTheCustomSize)
{
    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    List(panel, LcRenderToFile::kSizeList)->setCurrentIndex(0);
    QTimer::singleShot(0, [] {
        auto *dialog = Shown<LcCustomiseSize>();
        ASSERT_NE(dialog, nullptr);
        dialog->WidthEdit()->setText("-640");
        dialog->HeightEdit()->setText("20000");
        dialog->OkButton()->click();
    });
    Button(panel, LcRenderToFile::kCustomise)->click();
    EXPECT_EQ(LcRenderToFileSettings::Get().customWidth, 640);
    EXPECT_EQ(LcRenderToFileSettings::Get().customHeight, 8912);
    EXPECT_EQ(List(panel, LcRenderToFile::kSizeList)->itemText(0).toStdString(),
              LfNotifyText(9448).toStdString() + " (640*8912)");
}

TEST_F(RenderToFile, QualitiesSetTheRenderMethodOnTheCopy)
{
    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    const LtNat32 expected[4] = {0x170001, 0x170002, 0x170003, 0x200001};
    for (unsigned quality = 0; quality < 4; ++quality) {
        _LtEntity *copy = LiEntityCopy(view, nullptr);
        ASSERT_NE(copy, nullptr);
        const LtData own = RlDataNat32(0x200001, LtTypeEnum);
        LiEntitySetVariable(copy, 0xB08014, &own);
        LcRenderToFileSettings::Get().quality = quality;
        panel->SetMethodFromQuality(copy);
        LtData method{};
        ASSERT_EQ(LiEntityGetVariable(copy, 0xB08014, &method), 0u);
        EXPECT_EQ(method.value.n32, expected[quality]) << quality;
        LiEntityDestroy(copy);
    }
}

TEST_F(RenderToFile, AJpegRenderIsTheViewsPictureAtTheChosenSize)
{
    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    const std::string path = folder + "/view.jpg";
    ChooseType(panel, kRenderFileJpeg);
    TypeName(panel, path);
    List(panel, LcRenderToFile::kSizeList)->setCurrentIndex(1);
    EXPECT_EQ(panel->OnRender(), 0u);
    EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h %m' '" + path + "'"), "768 576 JPEG");
    // Nothing but the picture is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(m_callBack.Count(LcRenderToFile::kNoticeCannotWrite), 0);
}

// The JPEG the panel writes of a sphere and a box is the picture the kit
// renders of the same view into an image (PSNR at least 35 dB between the
// decoded file and the kit's pixels).
TEST_F(RenderToFile, AJpegOfAModelIsTheKitsOwnPictureOfTheView)
{
    ASSERT_NO_FATAL_FAILURE(PlaceModel(0x170001));
    LtView camera = LiViewCreate();
    ModelCamera(camera);
    _LtEntity *kitView =
        LiEntityCreateSessionView("kit view", session, LiDriverFindFromName("lidrvimg"), nullptr, camera);
    LiViewDestroy(camera);
    ASSERT_NE(kitView, nullptr);
    const LtData method = RlDataNat32(0x170001, LtTypeEnum);
    LiEntitySetVariable(kitView, 0xB08014, &method);

    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    const std::string path = folder + "/model.jpg";
    ChooseType(panel, kRenderFileJpeg);
    TypeName(panel, path);
    List(panel, LcRenderToFile::kSizeList)->setCurrentIndex(1);
    ASSERT_EQ(panel->OnRender(), 0u);
    ASSERT_EQ(TkTestCommandOutput("identify -format '%w %h' '" + path + "'"), "768 576");

    // The same view rendered by the kit into an image of that size.
    constexpr int kWidth = 768, kHeight = 576;
    const LtData width = RlDataNat32(kWidth), height = RlDataNat32(kHeight);
    LiEntitySetVariable(kitView, 0xB08015, &width);
    LiEntitySetVariable(kitView, 0xB08016, &height);
    LtImage image = LiImageCreate();
    image->width = kWidth;
    image->height = kHeight;
    ASSERT_EQ(LiImageAllocateData(image) & 2, 0u);
    _LtDriver *driver = LiDriverFindFromName("lidrvimg");
    ASSERT_NE(driver, nullptr);
    const LtData target = RlDataPointer(image);
    LiDriverSet(driver);
    LiDriverSetControl(driver, kLiControlDriverImage, &target);
    LtData render[1] = {RlDataNat32(0x840000)};
    const LtStatus status = LiEntityAction(kitView, 0xB08001, render);
    LiEntityDestroy(kitView);
    const size_t pixel = RlImagePixelBytes(image->depth ? image->depth : 24);
    ASSERT_GE(pixel, 3u);
    const size_t stride = image->stride ? image->stride : kWidth * pixel;
    std::ostringstream ppm;
    ppm << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    size_t covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const unsigned char *p = image->data + static_cast<size_t>(y) * stride + pixel * x;
            ppm.write(reinterpret_cast<const char *>(p), 3);
            covered += std::memcmp(p, image->data, 3) != 0;
        }
    LiImageDestroy(image);
    ASSERT_EQ(status & 2, 0u);
    // The model fills a good part of the picture, so the comparison is of
    // the model and not of an empty background.
    EXPECT_GT(covered, static_cast<size_t>(kWidth * kHeight / 20));
    const std::string kit = folder + "/kit.ppm";
    std::ofstream(kit, std::ios::binary) << ppm.str();
    const std::string psnr =
        TkTestCommandOutput("compare -metric PSNR '" + path + "' '" + kit + "' null: 2>&1 || true");
    EXPECT_GE(std::atof(psnr.c_str()), 35.0) << psnr;
}

// A ray-traced JPEG of the model, rendered on the framework's render
// thread and on the calling thread (the module's choice): both are the
// whole picture and alike. On the render thread the kit cannot start the
// ray tracer's workers and runs its bands there, one after another (each
// band began the file again: the JPEG held the last band alone); on the
// calling thread the workers report their progress to the GUI thread,
// which must not be waited for while it renders (it hung for good).
TEST_F(RenderToFile, ARayTracedModelIsTheWholePictureOnEitherThread)
{
    ASSERT_NO_FATAL_FAILURE(PlaceModel(0x890001));
    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    ChooseType(panel, kRenderFileJpeg);
    List(panel, LcRenderToFile::kSizeList)->setCurrentIndex(2);
    // The view's own method: no quality overrides it.
    List(panel, LcRenderToFile::kQualityList)->setCurrentIndex(3);
    std::string pictures[2];
    for (int callingThread : {0, 1}) {
        LfApp()->SetMetrics(6, callingThread);
        pictures[callingThread] = folder + (callingThread ? "/calling.jpg" : "/worker.jpg");
        TypeName(panel, pictures[callingThread]);
        ASSERT_EQ(panel->OnRender(), 0u) << callingThread;
        EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h' '" + pictures[callingThread] + "'"),
                  "648 486")
            << callingThread;
    }
    LfApp()->SetMetrics(6, 0);
    // The model is in the picture (its colours are many), and both are one.
    EXPECT_GT(std::atoi(TkTestCommandOutput("convert '" + pictures[0] + "' -format '%k' info:").c_str()),
              100);
    const std::string psnr = TkTestCommandOutput("compare -metric PSNR '" + pictures[0] + "' '" +
                                                 pictures[1] + "' null: 2>&1 || true");
    EXPECT_TRUE(psnr == "inf" || std::atof(psnr.c_str()) >= 40.0) << psnr;
}

TEST_F(RenderToFile, TheCustomSizeAndTheOtherFixedSizeAreRendered)
{
    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    LcRenderToFileSettings::Get().customWidth = 64;
    LcRenderToFileSettings::Get().customHeight = 40;
    ChooseType(panel, kRenderFileJpeg);
    struct Case
    {
        int kind;
        const char *name;
        const char *identified;
    };
    const Case cases[] = {{0, "custom.jpg", "64 40"}, {2, "small.jpg", "648 486"}};
    for (const Case &c : cases) {
        const std::string path = folder + "/" + c.name;
        List(panel, LcRenderToFile::kSizeList)->setCurrentIndex(c.kind);
        TypeName(panel, path);
        EXPECT_EQ(panel->OnRender(), 0u) << c.name;
        EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h' '" + path + "'"), c.identified);
    }
}

TEST_F(RenderToFile, HostileNamesAreRefusedNamingTheFileAndNothingIsWrittenElsewhere)
{
    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    ChooseType(panel, kRenderFileJpeg);
    const std::string plain = folder + "/plain.txt";
    std::ofstream(plain) << "kept";
    ASSERT_EQ(mkdir((folder + "/a folder.jpg").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((folder + "/pipe.jpg").c_str(), 0600), 0);
    const std::string names[] = {
        folder + "/" + std::string(4096, 'n') + ".jpg", // longer than a path may be
        folder + "/a folder.jpg",                       // a folder
        folder + "/pipe.jpg",                           // a fifo
        plain + "/under a file.jpg",                    // a folder that is a file
        folder + "/missing/x.jpg",                      // a folder that does not exist
    };
    const auto before = [&] {
        std::vector<std::string> entries;
        for (const auto &e : fs::directory_iterator(folder))
            entries.push_back(e.path().filename().string());
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const std::vector<std::string> start = before();
    for (const std::string &name : names) {
        m_callBack.notices.clear();
        TypeName(panel, name);
        EXPECT_EQ(LcRenderToFileSettings::Get().fileName, name) << "the name is taken whole";
        EXPECT_EQ(panel->OnRender(), 0x40000002u) << name.substr(0, 80);
        ASSERT_EQ(m_callBack.Count(LcRenderToFile::kNoticeCannotWrite), 1) << name.substr(0, 80);
        for (const FwNotice &n : m_callBack.notices)
            if (n.id == LcRenderToFile::kNoticeCannotWrite) {
                // The kit cuts a very long notice; the name's start is in it.
                EXPECT_EQ(n.text.rfind("The file \"" + name.substr(0, 200), 0), 0u) << n.text.substr(0, 80);
            }
        EXPECT_EQ(before(), start) << name.substr(0, 80);
    }
    EXPECT_EQ(Slurp(plain), "kept");
    // A name with format directives is a name like any other.
    const std::string directives = folder + "/%s%n%x.jpg";
    TypeName(panel, directives);
    EXPECT_EQ(panel->OnRender(), 0u);
    EXPECT_EQ(TkTestCommandOutput("identify -format '%w' '" + directives + "'"), "768");
}

TEST_F(RenderToFile, WhenNothingRendersAnExistingFileStaysAsItWas)
{
    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    const std::string path = folder + "/kept.jpg";
    std::ofstream(path) << "the old picture";
    ChooseType(panel, kRenderFileJpeg);
    TypeName(panel, path);
    RecordingPrompter prompter;

    // The printer page is not available on a host without printers.
    List(panel, LcRenderToFile::kSizeList)->setCurrentIndex(3);
    EXPECT_EQ(panel->OnRender(), 0x40000002u);
    EXPECT_EQ(Slurp(path), "the old picture");
    ASSERT_FALSE(prompter.texts.empty());
    EXPECT_EQ(prompter.texts.back(), LfNotifyText(LcRenderToFile::kNoPrinter).toStdString());

    // A renderer that is still busy after the cancel: told, and nothing
    // touched.
    List(panel, LcRenderToFile::kSizeList)->setCurrentIndex(1);
    prompter.texts.clear();
    {
        RenderGate gate;
        m_callBack.answer = 7;
        LcApplication *app = LfApp();
        ASSERT_EQ(app->SetRenderSessionView(gate.View()), 0u);
        ASSERT_EQ(app->RenderExecute(0x30), 0u);
        gate.AwaitPoll();
        ASSERT_EQ(app->IsRendererBusy(), 1);
        // Rendering on the calling thread, a cancel only asks the running
        // render to stop: the renderer stays busy.
        ASSERT_EQ(app->SetMetrics(6, 1), 0u);
        EXPECT_EQ(panel->OnRender(), 0x40000002u);
        ASSERT_EQ(app->SetMetrics(6, 0), 0u);
        gate.Open();
        app->WaitForRenderer();
        app->SetRenderSessionView(nullptr);
        m_callBack.answer = 0;
    }
    EXPECT_EQ(Slurp(path), "the old picture");
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0], LfNotifyText(LcRenderToFile::kRendererBusy).toStdString());

    // Rendering switched off by the widget: the message, nothing written.
    prompter.texts.clear();
    widget->DisableRendering(1);
    EXPECT_EQ(panel->OnRender(), 0x40000002u);
    EXPECT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(Slurp(path), "the old picture");
    widget->DisableRendering(0);
    // And a render that works replaces it.
    EXPECT_EQ(panel->OnRender(), 0u);
    EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h' '" + path + "'"), "768 576");
}

TEST_F(RenderToFile, APrinterPageIsRenderedOnAPdfPrinter)
{
    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    const std::string pdf = folder + "/page.pdf";
    // A4 with 10 mm margins at 600 dpi: a page of 4492 x 6551 printer
    // pixels less the 233-pixel offsets, no image chosen, so half of the
    // printable 4026 x 6085 pixels at a quality divisor of 2.
    LcRenderToFileSettings::Get().printContext = PdfContext(QPageSize::A4, 10, 600, pdf);
    LcRenderToFileSettings::Get().printContext->SetQualityDivisor(2);
    ChooseType(panel, kRenderFilePrinter);
    List(panel, LcRenderToFile::kSizeList)->setCurrentIndex(3);
    int width = 0, height = 0, x = 0, y = 0;
    ASSERT_EQ(panel->GetPrinterImageSize(&width, &height, &x, &y), 0u);
    EXPECT_EQ(width, 2013);
    EXPECT_EQ(height, 3042);
    EXPECT_EQ(x, 1006);
    EXPECT_EQ(y, 1521);
    // The host renders on its own thread (metric 6), where the printer
    // driver draws.
    ASSERT_EQ(LfApp()->SetMetrics(6, 1), 0u);
    EXPECT_EQ(panel->OnRender(), 0u);
    ASSERT_EQ(LfApp()->SetMetrics(6, 0), 0u);
    // The picture is 2013 / 2 = 1006 pixels wide and 3042 / 2 = 1521 high,
    // put on the page row by row.
    std::istringstream list(TkTestCommandOutput("pdfimages -list '" + pdf + "'"));
    std::string line;
    std::getline(list, line);
    std::getline(list, line);
    int rows = 0, wrong = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        int page = 0, number = 0, width = 0, height = 0;
        std::string type;
        fields >> page >> number >> type >> width >> height;
        ++rows;
        wrong += page != 1 || width != 1006 || height != 1;
    }
    EXPECT_EQ(rows, 1521);
    EXPECT_EQ(wrong, 0);
    // One A4 page, written whole.
    const std::string info = TkTestCommandOutput("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
    // Without a printer there is no page to measure: the message, no job.
    LcRenderToFileSettings::Get().printContext.reset();
    RecordingPrompter prompter;
    EXPECT_EQ(panel->OnRender(), 0x40000002u);
    EXPECT_EQ(prompter.texts.size(), 1u);
}

TEST_F(RenderToFile, ANoPrinterMessageOnlyWhenThePrinterIsChosen)
{
    RecordingPrompter prompter;
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(prompter.texts.empty()) << "an image type needs no printer";
    widget.reset();
    LcRenderToFileSettings::Get().outputType = kRenderFilePrinter;
    ASSERT_NE(Open(), nullptr);
    if (QPrinterInfo::defaultPrinter().isNull()) {
        ASSERT_EQ(prompter.texts.size(), 1u);
        EXPECT_EQ(prompter.texts[0], LfNotifyText(LcRenderToFile::kNoPrinter).toStdString());
    }
}

TEST_F(RenderToFile, ExrAndTargaRendersHaveTheCustomSize)
{
    LcRenderToFile *panel = Open();
    ASSERT_NE(panel, nullptr);
    LcRenderToFileSettings::Get().customWidth = 64;
    LcRenderToFileSettings::Get().customHeight = 40;
    List(panel, LcRenderToFile::kSizeList)->setCurrentIndex(0);
    // The host renders on its own thread (metric 6): the image file
    // drivers other than JPEG write only there.
    ASSERT_EQ(LfApp()->SetMetrics(6, 1), 0u);
    const std::string exr = folder + "/view.exr", tga = folder + "/view.tga";
    ChooseType(panel, kRenderFileExr);
    TypeName(panel, exr);
    EXPECT_EQ(panel->OnRender(), 0u);
    ChooseType(panel, kRenderFileTarga);
    TypeName(panel, tga);
    EXPECT_EQ(panel->OnRender(), 0u);
    ASSERT_EQ(LfApp()->SetMetrics(6, 0), 0u);
    const std::string header = TkTestCommandOutput("exrheader '" + exr + "'");
    EXPECT_NE(header.find("dataWindow (type box2i): (0 0) - (63 39)"), std::string::npos) << header;
    EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h %m' '" + tga + "'"), "64 40 TGA");
}

// The line renderers a host installs beside the others.
LI_EXPORT LtStatus LiEntryWireframe(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);

// The wireframe and the hidden line rendered to a JPEG from the panel, by a
// view that draws over what its window shows (as the viewer's does): each
// file is a line drawing, the dark lines on a cleared white ground. The
// file driver once got no file (the JPEG went to the standard output and
// the panel said it could not write), and the picture was not cleared.
TEST_F(RenderToFile, ALineMethodsJpegIsItsLinesOnAClearedGround)
{
    const std::pair<LtEntryFunc, LtNat32> renderers[] = {{LiEntryWireframe, 10}, {LiEntryHiddenLine, 25}};
    for (const auto &[entry, module] : renderers) {
        if (LiModuleIsInitialised(module, 0) != 0) {
            ASSERT_EQ(LiInstallModule(entry), 0u);
        }
    }
    ASSERT_EQ(LiSystemStart() & 2, 0u);
    constexpr LtNat32 kDrawsOverItsWindow = 0x4000000;
    for (const LtNat32 method : {LtNat32(0xA0001), LtNat32(0x190001)}) {
        SCOPED_TRACE(method);
        ASSERT_NO_FATAL_FAILURE(PlaceModel(method));
        const LtData over = RlDataNat32(kDrawsOverItsWindow, LtTypeBitfield);
        ASSERT_EQ(LiEntitySetVariable(view, 0xB0800B, &over) & 2, 0u);
        LcRenderToFile *panel = Open();
        ASSERT_NE(panel, nullptr);
        ChooseType(panel, kRenderFileJpeg);
        List(panel, LcRenderToFile::kSizeList)->setCurrentIndex(2);
        // The view's own method.
        List(panel, LcRenderToFile::kQualityList)->setCurrentIndex(3);
        const std::string path = folder + (method == 0xA0001 ? "/wire.jpg" : "/hidden.jpg");
        TypeName(panel, path);
        ASSERT_EQ(panel->OnRender(), 0u);
        EXPECT_EQ(m_callBack.Count(LcRenderToFile::kNoticeCannotWrite), 0);
        ASSERT_EQ(TkTestCommandOutput("identify -format '%w %h %m' '" + path + "'"), "648 486 JPEG");
        // The share of white ground and of dark ink.
        const std::string shares = TkTestCommandOutput(
            "convert '" + path +
            "' -colorspace Gray -threshold 90% -format '%[fx:mean] ' info: && convert '" + path +
            "' -colorspace Gray -negate -threshold 60% -format '%[fx:mean]' info:");
        std::istringstream read(shares);
        double ground = 0, ink = 0;
        read >> ground >> ink;
        EXPECT_GT(ground, 0.6) << "the ground is not cleared: " << shares;
        EXPECT_GT(ink, 0.003) << "no lines: " << shares;
        EXPECT_LT(ink, 0.3) << "not a line drawing: " << shares;
    }
}
