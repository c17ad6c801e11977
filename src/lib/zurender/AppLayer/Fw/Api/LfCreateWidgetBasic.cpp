/*
 * Finds the registered creator of a widget type and runs it on an existing widget handle.
 * Arguments are checked in a fixed order (widget, parent, own type) and the first bad one ends the
 * call.
 */
#include "Api/LfCreateWidgetBasic.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Utils/LcResourceScope.h"

namespace
{
using WidgetCreator = long (*)(LcWidget *, void *, const char *, unsigned, unsigned, unsigned);

unsigned Refuse(LcApplication *app, uintptr_t argument)
{
    if (app)
        app->Notify(LcFw::kNoticeArgument, reinterpret_cast<void *>(argument),
                    const_cast<char *>("LfCreateWidgetBasic"), nullptr);
    return LcFw::kNotReady;
}
} // namespace

unsigned LfCreateWidgetBasic(unsigned short id, LcWidget *widget, void *parent, const char *title,
                             unsigned long long style, unsigned number)
{
    LcResourceScope scope;
    LcApplication *app = LfApp();
    if (!widget)
        return Refuse(app, 2);
    if (!parent)
        return Refuse(app, 3);
    if (widget->GetType() == id)
        return Refuse(app, 1);
    // Without an application there is no registry to ask, so create is null and the call ends in
    // kNoCreator without a notice.
    auto create =
        app ? reinterpret_cast<WidgetCreator>(app->GetCreateObjectFunc(LcFw::kWidgetRegister, id)) : nullptr;
    if (!create) {
        if (app)
            app->Notify(LcFw::kNoticeNoCreator, reinterpret_cast<void *>(static_cast<uintptr_t>(id)), nullptr,
                        nullptr);
        return LcFw::kNoCreator;
    }
    // The creator takes the style as two halves: 0x100040000 goes on as low 0x40000 and high 1.
    return static_cast<unsigned>(create(widget, parent, title, static_cast<unsigned>(style & 0xFFFFFFFFu),
                                        static_cast<unsigned>(style >> 32), number));
}
