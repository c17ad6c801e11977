#include "LcTagIntRoot.h"
#include "LcElementFrame.h"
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
    // The root has no parent: what it hands up is the archive's result.
    element->resultCode = static_cast<int32_t>(kCode);
    element->resultValue = root;
    return 0;
}

void LcTagIntRoot::ValueFree(RlArchiveValue *record)
{
    if (record && record->value) {
        delete static_cast<LcRootElement *>(record->value);
        record->value = nullptr;
    }
}
