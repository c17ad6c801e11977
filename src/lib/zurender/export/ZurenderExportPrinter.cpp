/*
 * Prints a view on one page in two stages: the view renders into a memory picture through the
 * image driver, then the printer driver copies that picture through a QPainter opened on the
 * printer. The kit calls answer status bits, which are collected per stage and judged together at
 * the end, where bit 2 means failure. The painter must be open before the printer driver uses it,
 * and the driver must let go of it before it closes.
 */
#include "export/ZurenderExportPrinter.h"

#include "dr_drivr.h"
#include "lidriver.h"
#include "lidrvwpp.h"
#include "sn_api.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <memory>

namespace
{

constexpr LtNat32 kViewWidth = 0xB08015, kViewHeight = 0xB08016, kViewDriver = 0xB08017,
                  kActionRender = 0xB08001;
constexpr LtNat32 kRenderNow = 0x840000;
constexpr LtInt32 kApplicationUnits = 4;

} // namespace

bool ZurenderExportPrinter::Print(_LtEntity *view, int width, int height, QPrinter *chosen,
                                  std::string *error)
{
    _LtDriver *driver = LiDriverFindFromName("lidrvwpp");
    if (!driver) {
        *error = "No driver found for \"lidrvwpp\"";
        return false;
    }
    // Keeps the default printer alive until the function returns; a chosen printer stays the
    // caller's. Declared before the painter, it is destroyed after it.
    std::unique_ptr<QPrinter> own;
    QPrinter *printer = chosen;
    if (!printer) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            *error = "no printer to print on";
            return false;
        }
        own = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer = own.get();
    }
    QPainter painter;
    if (!painter.begin(printer)) {
        *error = "the printer could not start the document";
        return false;
    }
    // The largest scale that keeps the picture on the printable area.
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    // A 1600 x 1200 picture on a 4800 x 6800 page gives min(3, 5.67) = 3 and covers 4800 x 3600.
    // Width and height must be above 0, since they divide here.
    const double scale =
        page.width() > 0 && page.height() > 0 ? std::min(page.width() / width, page.height() / height) : 1.0;
    const LtData zero = RlDataNat32(0, LtTypeInt32), units = RlDataNat32(kApplicationUnits, LtTypeEnum),
                 factor = RlDataReal(scale), context = RlDataPointer(&painter);
    const LtData across = RlDataNat32(LtNat32(width)), down = RlDataNat32(LtNat32(height));
    // Joined with | and not ||, so each control is set even when an earlier one fails, and no
    // failure bit is lost.
    const LtStatus controls = LiDriverSetControl(driver, RL_WPP_CONTROL_PAGE_XOFFSET, &zero) |
                              LiDriverSetControl(driver, RL_WPP_CONTROL_PAGE_YOFFSET, &zero) |
                              LiDriverSetControl(driver, RL_WPP_CONTROL_LOGICAL_UNITS, &units) |
                              LiDriverSetControl(driver, RL_WPP_CONTROL_SCALE, &factor) |
                              LiDriverSetControl(driver, RL_WPP_CONTROL_CONTEXT, &context) |
                              LiDriverSetControl(driver, kLiControlDriverWidth, &across) |
                              LiDriverSetControl(driver, kLiControlDriverHeight, &down);
    // The view renders into a picture through the image driver, which the
    // printer driver then puts on the page row by row.
    LtImage picture = LiImageCreate();
    // A stage that is never reached keeps its 2 and so counts as failed, for example when no
    // picture could be created. The end status starts at 0 because it can only add a failure to
    // the others.
    LtStatus variables = 2, rendered = 2, begun = 2, copied = 2, ended = 0;
    if (picture) {
        picture->width = LtNat32(width);
        picture->height = LtNat32(height);
        _LtDriver *images = LiDriverFindFromName("lidrvimg");
        const LtData output = RlDataPointer(images), target = RlDataPointer(picture);
        const LtData w = RlDataNat32(LtNat32(width)), h = RlDataNat32(LtNat32(height));
        // The view keeps this driver and size afterwards, so it must be one that may be changed.
        variables = images ? LiImageAllocateData(picture) |
                                 LiDriverSetControl(images, kLiControlDriverImage, &target) |
                                 LiEntitySetVariable(view, kViewDriver, &output) |
                                 LiEntitySetVariable(view, kViewWidth, &w) |
                                 LiEntitySetVariable(view, kViewHeight, &h)
                           : 2;
        if (!((controls | variables) & 2)) {
            // The image driver is made current for the render; the driver that was current before,
            // if there was one, is put back below.
            _LtDriver *current = LiDriverGet();
            LiDriverSet(images);
            LtData request[1] = {RlDataNat32(kRenderNow)};
            rendered = LiEntityAction(view, kActionRender, request);
            if (!(rendered & 2)) {
                begun = LiDriverDisplayBegin(driver);
                if (!(begun & 2))
                    copied = LiDriverCopyImage(driver, picture);
                ended = LiDriverDisplayEnd(driver);
            }
            if (current)
                LiDriverSet(current);
        }
        LiImageDestroy(picture);
    }
    const LtStatus status = controls | variables | rendered | begun | copied | ended;
    // The driver keeps no painter past this page.
    const LtData none = RlDataPointer(nullptr);
    LiDriverSetControl(driver, RL_WPP_CONTROL_CONTEXT, &none);
    // Closing comes before the status test, so the document ends on the failure path too; a kit
    // failure is reported ahead of a painter failure.
    const bool finished = painter.end();
    if (status & 2) {
        *error = "the page was not printed (kit statuses: controls " + std::to_string(controls) + ", view " +
                 std::to_string(variables) + ", render " + std::to_string(rendered) + ", begin " +
                 std::to_string(begun) + ", page " + std::to_string(copied) + ", end " +
                 std::to_string(ended) + ")";
        return false;
    }
    if (!finished) {
        *error = "the printer could not finish the document";
        return false;
    }
    return true;
}
