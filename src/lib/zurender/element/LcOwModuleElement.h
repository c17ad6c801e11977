#pragma once
// LcOwModuleElement: what the module's smaller elements (lights,
// foreground, render style, primitive flags) share.
//
// Their components start and stop alike: the first start starts the
// Vistrel element's component (and with it the kit and the module's
// helpers) before it registers the class, the last stop unregisters the
// class before it stops the Vistrel component. The elements holding one
// shader entity (foreground, render style) share its record: the
// shader-entity record with action 0 (the same record in every kind of
// document), read with the file resolver told which document is being
// read.

class LcOpElementReadContext;
class LcUComponent;
class LcOpElementWriteContext;
class LcOwShaderEntity;

class LcOwModuleElement
{
public:
    // Counted start of component (named name): 1 when this was the first
    // start, which ran registerClass after the Vistrel component started.
    static int StartComponent(LcUComponent *component, const char *name, void (*registerClass)());
    // Counted stop: 1 when this was the last, which ran unregisterClass
    // before the Vistrel component stopped.
    static int StopComponent(LcUComponent *component, void (*unregisterClass)());

    static void WriteShaderEntity(LcOpElementWriteContext *context, const LcOwShaderEntity &entity);
    static void ReadShaderEntity(LcOpElementReadContext *context, LcOwShaderEntity *entity);

private:
    LcOwModuleElement() = delete;
};
