#pragma once
// The input of the argument-control fuzz target, as a document would hand
// values to the controls: byte 0 the control (thumb wheel, slider, colour,
// check box, choice list, material scale), byte 1 the argument, byte 2 the
// link flags' low byte and byte 3 the linked argument; then four doubles
// as raw bytes (the value written into the shader first, the minimum, the
// maximum, a drag distance) and the rest as the text typed into the value
// box. Missing bytes read as 0.
//
// Whatever the kit accepts of the value, the controls must neither crash
// nor show or write a value that is no finite number. The kit, the
// framework and the library must be started.
#include "lisystem.h"

#include "Api/LcPrompter.h"
#include "Api/LfShaderArg.h"
#include "CWidgets/LcCWnd.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcShdrBoolEdit.h"
#include "SubWidgets/LcShdrColEdit.h"
#include "SubWidgets/LcShdrEnumEdit.h"
#include "SubWidgets/LcShdrMaterialScale.h"
#include "SubWidgets/LcShdrSliderEdit.h"
#include "SubWidgets/LcShdrThumbEdit.h"
#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "sn_api.h"

#include <QMouseEvent>
#include <QApplication>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace wlfuzz
{
struct Input
{
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    double Real()
    {
        std::uint8_t bytes[8] = {};
        for (std::uint8_t &b : bytes)
            b = Byte();
        double v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    std::string Rest()
    {
        std::string text;
        while (at < size)
            text += static_cast<char>(data[at++]);
        return text;
    }
};

struct Argument
{
    unsigned shader, argument;
};
// Granite's scale, type, colour, detail and seed; st layout's reflect and
// decal mode; wood's trunk direction.
inline constexpr Argument kArguments[] = {{3081, 3082}, {3081, 3083}, {3081, 3084}, {3081, 3089},
                                          {3081, 3095}, {1209, 1215}, {1209, 1224}, {25, 3000}};

// Writes v into the argument as its own type; the kit may refuse.
inline void Seed(_LtEntity *entity, unsigned argument, double v, std::uint8_t raw)
{
    LtData value{};
    if (LfShaderArgGet(entity, argument, kArgQueryValue, value) & 2)
        return;
    switch (value.type) {
    case 1:
        value.value.i32 = std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<int32_t>(v) : raw;
        break;
    case 3:
    case 4:
        value.value.d = v;
        break;
    case 5:
        value.value.n32 = static_cast<uint32_t>(raw) * 257u;
        break;
    case 6:
        value.value.n32 = raw;
        break;
    case 7:
    case 8:
    case 9:
        value.value.v[raw % 3] = v;
        break;
    default:
        return;
    }
    LfShaderArgSet(entity, argument, value);
}

inline bool Finite(_LtEntity *entity, unsigned argument)
{
    LtData value{};
    if (LfShaderArgGet(entity, argument, kArgQueryValue, value) & 2)
        return true;
    switch (value.type) {
    case 3:
    case 4:
        return std::isfinite(value.value.d);
    case 7:
    case 8:
    case 9:
        return std::isfinite(value.value.v[0]) && std::isfinite(value.value.v[1]) &&
               std::isfinite(value.value.v[2]);
    default:
        return true;
    }
}

inline void Drag(QWidget *control, int distance)
{
    const QPointF from(5, 5), to(5 + distance, 5);
    QMouseEvent press(QEvent::MouseButtonPress, from, from, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(control, &press);
    QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(control, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, to, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(control, &release);
}

// Answers the colour chooser with a fixed colour and takes the
// framework's reports itself, so no dialog opens.
class FixedChooser : public LcCallBackHandler
{
public:
    int SessionNotifyHandler(_LtEntity *, unsigned, unsigned, void *, LtData *, char *) override { return 0; }
    unsigned SelectColour(void *, const double[3], double out[3]) override
    {
        out[0] = 0.25, out[1] = 0.5, out[2] = 0.75;
        return 0;
    }
};
// Answers every message at once, so no box opens.
class QuietPrompter : public LcPrompter
{
public:
    int Message(QWidget *, const char *) override { return 0; }
};
} // namespace wlfuzz

// 0 when every shown and written value is finite, 1 otherwise.
inline int WlFuzzArgControls(const std::uint8_t *data, std::size_t size)
{
    using namespace wlfuzz;
    Input in{data, size};
    const std::uint8_t kind = in.Byte() % 6;
    const Argument arg = kArguments[in.Byte() % (sizeof kArguments / sizeof kArguments[0])];
    const unsigned flags = in.Byte();
    const Argument linked = kArguments[in.Byte() % (sizeof kArguments / sizeof kArguments[0])];
    const double seed = in.Real(), minimum = in.Real(), maximum = in.Real(), distance = in.Real();
    const std::string typed = in.Rest();
    const int pixels =
        std::isfinite(distance) && std::fabs(distance) < 10000 ? static_cast<int>(distance) : 7;

    _LtEntity *entity = LiEntityCreateShader("fuzz", LiShaderCreateByIndex(0, arg.shader));
    if (!entity)
        return 0;
    Seed(entity, arg.argument, seed, static_cast<std::uint8_t>(flags));
    // The kit keeps some values that are no number (a vector component of
    // inf); the controls must show them finite and never write such a
    // value themselves.
    const bool finiteBefore = Finite(entity, arg.argument);
    FixedChooser chooser;
    LcCallBackHandler *previous = LfApp()->SetCallBackHandler(&chooser);
    QuietPrompter prompter;
    LcPrompter *previousPrompter = LcPrompter::Set(&prompter);
    int bad = 0;
    {
        LcCWnd parent;
        parent.resize(300, 60);
        unsigned next = 1;
        const unsigned short linkedArgument = linked.shader == arg.shader ? linked.argument : 0;
        if (kind == 0 || kind == 1 || kind == 5) {
            LcShdrEditBase *base = nullptr;
            LcEdit *box = nullptr;
            QWidget *control = nullptr;
            LcShdrThumbEdit *thumb = nullptr;
            LcShdrSliderEdit *slider = nullptr;
            if (kind == 0) {
                thumb = new LcShdrThumbEdit(flags & 1, &parent);
                thumb->SetMinMax(minimum, maximum);
                box = thumb->Initialise(&next, entity, arg.argument, 20, 0, 0, nullptr, nullptr,
                                        linkedArgument, flags << 16 | flags);
                base = thumb, control = thumb;
            } else if (kind == 1) {
                slider = new LcShdrSliderEdit(flags & 1, &parent);
                slider->SetMinMax(minimum, maximum);
                box = slider->Initialise(&next, entity, arg.argument, 20, 0, 0, nullptr, flags, nullptr,
                                         linkedArgument, flags);
                base = slider, control = slider;
            } else {
                auto *scale = new LcShdrMaterialScale(flags & 1, &parent);
                box = scale->Initialise(&next, entity, 20, 0, 0, nullptr);
                base = scale, control = scale;
            }
            if (box) {
                bad |= !std::isfinite(box->GetValue()) || !std::isfinite(base->GetShownValue());
                Drag(control, pixels);
                bad |= !std::isfinite(box->GetValue());
                box->setText(QString::fromLatin1(typed.data(), static_cast<int>(typed.size())));
                if (box->Commit(true))
                    base->ApplyValue(0);
                bad |= !std::isfinite(box->GetValue()) || !std::isfinite(base->GetShownValue());
            }
            delete control;
        } else if (kind == 2) {
            LcShdrColEdit colour(&parent);
            if (colour.Initialise(&next, entity, arg.argument, 20, 0, 0, nullptr) == 0) {
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                  Qt::LeftButton, {});
                QApplication::sendEvent(&colour, &press);
                colour.ChooseColour();
            }
        } else if (kind == 3) {
            LcShdrBoolEdit check(&parent);
            if (check.Initialise(&next, entity, arg.argument, 20, 0, 0, nullptr) == 0)
                check.click();
        } else {
            LcShdrEnumEdit list(&parent);
            if (list.Initialise(&next, entity, arg.argument, 20, 0, 0, nullptr) == 0 && list.count() > 0)
                list.setCurrentIndex(static_cast<int>(flags % static_cast<unsigned>(list.count())));
        }
    }
    if (finiteBefore)
        bad |= !Finite(entity, arg.argument);
    LfApp()->SetCallBackHandler(previous);
    LcPrompter::Set(previousPrompter);
    LiEntityDestroy(entity);
    // No event loop runs here: what the windows posted goes now, so one
    // input's events never reach the next one's windows.
    QCoreApplication::sendPostedEvents();
    return bad;
}
