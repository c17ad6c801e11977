#pragma once
// The input of the scenery fuzz target, as archives and files hand
// sceneries and background images to the editors. Byte 0 chooses:
//   even: a scenery record. Byte 1 the kind (0 to 255; the kit makes
//     kinds 0 to 4 and refuses the rest, which then stand as kind 1),
//     byte 2 the size mode, then the size, the vector and the rotation as
//     three raw reals each (NaN, negative and 1e300 values included), and a
//     16-bit count of parts (0 to 65,535) of which every part past the
//     scenery's own is a primitive copy of its first. The scenery is shown
//     in the configuration dialog and the basic editor, a thumb of each
//     dragged by a raw real step and values typed, then destroyed.
//   odd: an image file. Byte 1 picks the file's suffix (png, jpg, bmp,
//     tif, tga); the rest is the file, which the background preview reads
//     into a 48 by 48 box.
// Missing bytes read as 0. Whatever the input, the editors and the preview
// must answer (a refusal, or a picture within the box) without a crash or
// a hang. The kit, the framework and the library must be started. Include
// this header before Qt's (the kit's shading header uses Qt's keywords).
#include "lishader.h"
#include "lisystem.h"

#include "Api/LcPrompter.h"
#include "CWidgets/LcCWnd.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcThumbEdit.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcSceneryEditorBasic.h"
#include "Widgets/LcSceneryEditorConfiguration.h"
#include "Widgets/LfBackgroundPreview.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QImage>
#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace wlsdfuzz
{
struct Input
{
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    unsigned Word() { return static_cast<unsigned>(Byte()) | static_cast<unsigned>(Byte()) << 8; }
    double Real()
    {
        std::uint8_t bytes[8] = {};
        for (std::uint8_t &b : bytes)
            b = Byte();
        double v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
};

class QuietPrompter : public LcPrompter
{
public:
    int Message(QWidget *, const char *) override { return 0; }
    bool ChooseFile(QWidget *, const std::string &, std::string &) override { return false; }
};

inline void SetVector(_LtEntity *e, LtNat32 code, Input &in)
{
    LtData d{};
    d.type = 43;
    for (int i = 0; i < 3; ++i)
        d.value.v[i] = in.Real();
    LiEntitySetVariable(e, code, &d);
}

inline void Drag(LcMsgMap *target, void *thumb, double step, int dx)
{
    LtThumbReport down{0, 0, RlDataReal(step)}, move{dx, 0, {}}, up{dx, 0, {}};
    target->LFM_GenUserMsg(LcThumbEdit::kMouseReport,
                           reinterpret_cast<void *>(uintptr_t{LcThumbEdit::kButtonDown}), thumb, &down);
    target->LFM_GenUserMsg(LcThumbEdit::kMouseReport,
                           reinterpret_cast<void *>(uintptr_t{LcThumbEdit::kMouseMove}), thumb, &move);
    target->LFM_GenUserMsg(LcThumbEdit::kMouseReport,
                           reinterpret_cast<void *>(uintptr_t{LcThumbEdit::kButtonUp}), thumb, &up);
}

inline int Scenery(Input &in)
{
    const unsigned kind = in.Byte();
    _LtEntity *scenery = LiEntityCreateScenery("fuzz scenery", reinterpret_cast<void *>(uintptr_t{kind}));
    if (!scenery)
        scenery = LiEntityCreateScenery("fuzz scenery", reinterpret_cast<void *>(uintptr_t{1}));
    if (!scenery)
        return 0;
    const LtData mode = RlDataNat32(in.Byte(), LtTypeEnum);
    LiEntitySetVariable(scenery, 0x90800B, &mode);
    SetVector(scenery, 0x90800C, in);
    SetVector(scenery, 0x90800E, in);
    SetVector(scenery, 0x90800D, in);
    const unsigned parts = std::min(in.Word(), 10000u);
    const std::vector<_LtEntity *> own = LfEntityChildren(scenery);
    for (unsigned i = static_cast<unsigned>(own.size()); i < parts && !own.empty(); ++i)
        if (_LtEntity *copy = LiEntityCopy(own.front(), nullptr))
            if (LiEntitySetEntity(scenery, copy, nullptr, 0x30000) & 2)
                LiEntityDestroy(copy);
    const double step = in.Real();
    const int dx = static_cast<int>(static_cast<std::int8_t>(in.Byte()));
    {
        LcCWnd parent;
        LcSceneryEditorConfiguration configuration(&parent);
        configuration.Create(LcSceneryEditorConfiguration::kTemplate, &parent);
        configuration.Init();
        configuration.LFM_SetEntity(scenery, 1);
        Drag(&configuration, configuration.SizeThumb(in.Byte() % 3), step, dx);
        Drag(&configuration, configuration.VectorThumb(in.Byte() % 3), step, dx);
        char typed[32];
        std::snprintf(typed, sizeof typed, "%g", in.Real());
        for (unsigned id :
             {LcSceneryEditorConfiguration::kSizeYEdit, LcSceneryEditorConfiguration::kAngleEdit})
            if (auto *edit = static_cast<QLineEdit *>(LfControl(&configuration, id))) {
                edit->setText(QString::fromLatin1(typed));
                emit edit->editingFinished();
            }
        LcSceneryEditorBasic basic(&parent);
        basic.Create(LcSceneryEditorBasic::kTemplate, &parent);
        basic.Init();
        basic.LFM_SetEntity(scenery, 1);
        basic.OnPartShown(in.Byte() % 3);
        Drag(&basic, basic.ScaleThumb(in.Byte() % 3), step, dx);
        Drag(&basic, basic.BoxSizeThumb(), step, dx);
        basic.LFM_EntityChanged(scenery, 0x2000);
        basic.LFM_DeleteEntity(scenery, "fuzz scenery");
        configuration.LFM_DeleteEntity(scenery, "fuzz scenery");
    }
    LiEntityDestroy(scenery);
    return 0;
}

inline int Image(Input &in)
{
    static const char *const kSuffixes[] = {".png", ".jpg", ".bmp", ".tif", ".tga"};
    const char *suffix = kSuffixes[in.Byte() % 5];
    const char *folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/wlscenery-XXXXXX" + suffix;
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    const int fd = mkstemps(name.data(), static_cast<int>(std::strlen(suffix)));
    if (fd < 0)
        return 0;
    const std::size_t rest = in.at < in.size ? in.size - in.at : 0;
    const bool written = rest == 0 || write(fd, in.data + in.at, rest) == static_cast<ssize_t>(rest);
    close(fd);
    int answer = 0;
    QImage picture;
    if (written && LfBackgroundPreview(name.data(), 48, 48, picture) &&
        (picture.width() > 48 || picture.height() > 48 || picture.isNull()))
        answer = 1;
    unlink(name.data());
    return answer;
}
} // namespace wlsdfuzz

// 0 when the input was taken or refused without a fault; 1 when a preview
// came out larger than its box.
inline int WlFuzzSceneryDialogs(const std::uint8_t *data, std::size_t size)
{
    wlsdfuzz::Input in{data, size};
    wlsdfuzz::QuietPrompter prompter;
    LcPrompter *previous = LcPrompter::Set(&prompter);
    const int answer = (in.Byte() & 1) ? wlsdfuzz::Image(in) : wlsdfuzz::Scenery(in);
    LcPrompter::Set(previous);
    return answer;
}
