#include "element/LcOpDelta.h"

LcOpDelta::~LcOpDelta() = default;

void LcOpDelta::UpdateModel(LcOpModelAction *) {}
