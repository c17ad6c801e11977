#include "LcTagIntRoot.h"
#include "LcElementFrame.h"
#include "LcObjectReader.h"
#include "LcRootElement.h"

LtStatus LcTagIntRoot::ReadEnd(LcElementFrame *element, LtStatus)
{
    if (!element)
        return 0x20000012;
    auto *root = new LcRootElement(element->values);
    if (!root)
        return 0x20000006;
    element->values = nullptr;
    element->childStart = nullptr;
    // At the top this is the archive's result; a root nested in another
    // element hands its cursor up like any value, so it is freed with it.
    LtStatus status = LcObjectReader::ReturnValue(element, static_cast<int32_t>(kCode), root);
    if (status != 0)
        delete root;
    return status;
}

void LcTagIntRoot::ValueFree(RlArchiveValue *record)
{
    if (record && record->value) {
        delete static_cast<LcRootElement *>(record->value);
        record->value = nullptr;
    }
}
