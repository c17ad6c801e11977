// The picture in the material edit dialog's preview: a red plastic ball
// rendered through the framework into the preview's window is not blank,
// and it is the kit's own picture of the same preview view rendered
// straight into an image through the image driver (mean colour within 5 %,
// and pixel by pixel as ImageMagick's compare counts them).
#include "MaterialDialogTestWorld.h"

#include "TkTestCommandOutput.h"
#include "lidriver.h"

#include "panels/ZurenderMaterialEditDialog.h"
#include "panels/ZurenderPreviewManager.h"

#include "CWidgets/LcPreview.h"
#include "CWidgets/LcPreviewWindow.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include <unistd.h>

using namespace matdlgtest;
using Dialog = ZurenderMaterialEditDialog;

namespace
{
constexpr LtNat32 kDriverVariable = 0xB08017, kRenderAction = 0xB08001, kOutputWidth = 0xB08015,
                  kOutputHeight = 0xB08016;

// A 24-bit kit image as a picture; null for anything else.
QImage PictureOf(LtImage image)
{
    if (!image || !image->data || image->depth != 24)
        return {};
    QImage out(static_cast<int>(image->width), static_cast<int>(image->height), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const unsigned char *p = image->data + size_t(y) * image->stride + size_t(x) * 3;
            out.setPixel(x, y, qRgb(p[0], p[1], p[2]));
        }
    return out;
}

// The kit's own picture of the view at its output size through the image
// driver; the view keeps its driver.
QImage KitPicture(_LtEntity *view)
{
    LtData width{}, height{}, driver{};
    if ((LiEntityGetVariable(view, kOutputWidth, &width) & 2) ||
        (LiEntityGetVariable(view, kOutputHeight, &height) & 2) ||
        (LiEntityGetVariable(view, kDriverVariable, &driver) & 2))
        return {};
    _LtDriver *images = LiDriverFindFromName("lidrvimg");
    LtImage image = images ? LiImageCreate() : nullptr;
    if (!image)
        return {};
    image->width = width.value.n32;
    image->height = height.value.n32;
    QImage out;
    if (LiImageAllocateData(image) == 0) {
        const LtData imageDriver = RlDataPointer(images), target = RlDataPointer(image);
        LiEntitySetVariable(view, kDriverVariable, &imageDriver);
        LiDriverSet(images);
        LiDriverSetControl(images, kLiControlDriverImage, &target);
        LtData render[1] = {RlDataNat32(1)};
        if (!(LiEntityAction(view, kRenderAction, render) & 2))
            out = PictureOf(image);
        LiEntitySetVariable(view, kDriverVariable, &driver);
    }
    LiImageDestroy(image);
    return out;
}

// The mean of each channel over the picture.
void Mean(const QImage &picture, double (&mean)[3])
{
    mean[0] = mean[1] = mean[2] = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            mean[0] += qRed(p), mean[1] += qGreen(p), mean[2] += qBlue(p);
        }
    for (double &m : mean)
        m /= double(picture.width()) * picture.height();
}

// How many pixels ImageMagick's compare finds apart by more than fuzz; -1
// when it could not compare.
long Differing(const QImage &a, const QImage &b, const char *fuzz)
{
    char folder[] = "/tmp/matpreview-XXXXXX";
    if (!mkdtemp(folder))
        return -1;
    const std::string pa = std::string(folder) + "/preview.png", pb = std::string(folder) + "/kit.png";
    long count = -1;
    if (a.save(QString::fromStdString(pa)) && b.save(QString::fromStdString(pb))) {
        const std::string out = TkTestCommandOutput("compare -metric AE -fuzz " + std::string(fuzz) + " '" +
                                                    pa + "' '" + pb + "' null: 2>&1");
        char *end = nullptr;
        const double value = std::strtod(out.c_str(), &end);
        if (end != out.c_str())
            count = static_cast<long>(value);
    }
    unlink(pa.c_str());
    unlink(pb.c_str());
    rmdir(folder);
    return count;
}
} // namespace

TEST(MaterialPreviewPicture, TheDialogsRedPlasticBallIsTheKitsOwnPictureOfThePreview)
{
    const std::string text = RunDialogWorld(
        [](RuleWorld &world) {
            // The window shows the rendered values as they are, as an image
            // holds them; renders run on this thread, as the module has
            // them; the preview renders in the kit session the module
            // makes current.
            const LtData gamma = RlDataReal(1.0, LtTypeFloat);
            LiDriverSetControl(LiDriverFindFromName("lidrvwin"), kLiControlDriverGamma, &gamma);
            LfApp()->SetMetrics(6, 1);
            _LtEntity *session = LiEntityCreateSession("preview", "");
            LiSessionSet(session);
            {
                LcOaVistrelMaterial description;
                auto *colour = new LcOaShader;
                colour->SetName("plain");
                colour->AddColorArg("colour", 0.8, 0.05, 0.05);
                description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
                auto *plastic = new LcOaShader;
                plastic->SetName("plastic");
                description.SetShader(LcOaVistrelMaterial::eREFLECTANCE, plastic);
                _LtMaterial *material = LcOwUtil::MakeMaterial(description);
                if (!material)
                    return std::string("no material");
                _LtEntity *entity = LiEntityCreateMaterial("Red Plastic", material);
                LiMaterialDestroy(material);
                LcOwVistrelElement::DeltaAddMaterial(&world.kernel, entity);
                LiEntityDestroy(entity);
            }
            std::string out;
            {
                LcUSysRegistry::SetBoolean(Dialog::kSection, Dialog::kUsePreviewKey, 1, kRegistryMode);
                Dialog dialog(&world.kernel, nullptr, nullptr);
                dialog.resize(400, 600);
                dialog.show();
                QCoreApplication::processEvents();
                dialog.EditMaterial(LcOwUtil::CopyEntity(DocumentMaterial(world, "Red Plastic"),
                                                         const_cast<char *>("Red Plastic")),
                                    "Red Plastic");
                auto *control =
                    dialog.GetPreviewManager()
                        ? static_cast<LcPreview *>(dialog.GetPreviewManager()->GetPreview().GetWindow())
                        : nullptr;
                LcPreviewWindow *preview = control ? control->Preview() : nullptr;
                if (!preview || !preview->SessionView())
                    return std::string("no preview view");
                // The picture the preview shows once its render is done.
                QCoreApplication::processEvents();
                LfApp()->WaitForRenderer();
                preview->Render(0);
                LfApp()->WaitForRenderer();
                QCoreApplication::processEvents();
                // The preview painted again, as the window system asks.
                control->update();
                QCoreApplication::processEvents();
                const QImage whole = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QImage kit = KitPicture(preview->SessionView());
                if (kit.isNull())
                    return std::string("the kit drew no picture");
                // The picture stands in the middle of the control.
                const QSize size = preview->OutputSize();
                if (size != kit.size())
                    return "sizes " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                           " and " + std::to_string(kit.width()) + "x" + std::to_string(kit.height());
                const QImage shown =
                    whole.copy((whole.width() - size.width()) / 2, (whole.height() - size.height()) / 2,
                               size.width(), size.height());
                // Not blank: shaded, and the ball's red covers part of it.
                std::set<QRgb> colours;
                long red = 0;
                for (int y = 0; y < shown.height(); ++y)
                    for (int x = 0; x < shown.width(); ++x) {
                        const QRgb p = shown.pixel(x, y);
                        colours.insert(p);
                        red += qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
                    }
                double a[3], b[3];
                Mean(shown, a);
                Mean(kit, b);
                bool meanWithin = true;
                for (int i = 0; i < 3; ++i)
                    meanWithin = meanWithin && std::fabs(a[i] - b[i]) <= 0.05 * 255;
                const long pixels = long(kit.width()) * kit.height();
                const long apart = Differing(shown, kit, "2%");
                out = "shaded " + std::to_string(colours.size() > 16) + " ball " +
                      std::to_string(red > pixels / 20) + " mean within 5% " + std::to_string(meanWithin) +
                      " pixels alike " + std::to_string(apart >= 0 && apart <= pixels / 100) + " (" +
                      std::to_string(apart) + " of " + std::to_string(pixels) + " apart)";
            }
            LiSessionSet(nullptr);
            LiEntityDestroy(session);
            return out;
        },
        true);
    EXPECT_EQ(text.substr(0, text.find(" (")), "shaded 1 ball 1 mean within 5% 1 pixels alike 1") << text;
}
