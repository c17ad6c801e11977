#pragma once
// The module's widget layer: the framework started at the level the
// module uses, the editor widget library registered with it, the
// framework's metrics for the module and one module-wide GUI font, kept
// from the first start to the stop. The module's runtime starts the layer
// when it is activated and stops it when it goes away.
class QFont;

// Passes text (when given) to the kit as its data-library folder, starts
// the framework and registers the library; the metrics and the font are
// set even when the framework reports a failure. The framework's status,
// or'ed with the registration's.
unsigned ZurenderWidgetLayerStart(const char *text);
// Stops the framework and deletes the font: the framework's answer.
unsigned ZurenderWidgetLayerStop();
// The module-wide GUI font, or null outside a start.
QFont *ZurenderWidgetLayerFont();
