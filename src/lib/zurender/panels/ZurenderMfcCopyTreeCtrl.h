#pragma once
// ZurenderMfcCopyTreeCtrl: the framework's entity tree for the module's
// panels that show a copy of kit entities (widget type 1004); a drag from
// it is no module drag, so it keeps the framework's tree as it is.
#include "CWidgets/LcTreeCtrl.h"

class ZurenderMfcCopyTreeCtrl : public LcTreeCtrl
{
public:
    explicit ZurenderMfcCopyTreeCtrl(QWidget *parent = nullptr) : LcTreeCtrl(parent) {}
    ~ZurenderMfcCopyTreeCtrl() override = default;
};
