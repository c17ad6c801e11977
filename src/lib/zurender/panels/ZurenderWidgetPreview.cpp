/*
 * Passes a sheet on to the preview control behind the widget handle, once that control exists.
 */
#include "panels/ZurenderWidgetPreview.h"

#include "Api/LcFwTypes.h"
#include "panels/ZurenderMfcPreview.h"

unsigned ZurenderWidgetPreview::SetSheet(ZurenderSheet *sheet)
{
    auto *preview = dynamic_cast<ZurenderMfcPreview *>(GetWindow());
    if (!preview)
        return LcFw::kNotReady;
    preview->SetSheet(sheet);
    return 0;
}
