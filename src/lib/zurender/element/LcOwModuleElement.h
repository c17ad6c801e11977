#pragma once
// LcOwModuleElement: what the module's smaller elements (lights,
// foreground, render style, primitive flags) share.
//
// Each starts the Vistrel element's component, which starts the rendering
// kit and the module's helpers, before it registers its own class, and
// stops it after it has unregistered. Elements whose record is one shader
// entity write it with action 0 (the same record in every kind of
// document) and read it with the file resolver told which document is
// being read.

class LcOpElementReadContext;
class LcOpElementWriteContext;
class LcOwShaderEntity;

class LcOwModuleElement
{
public:
    static void StartVistrelComponent();
    static void StopVistrelComponent();

    static void WriteShaderEntity(LcOpElementWriteContext *context, const LcOwShaderEntity &entity);
    static void ReadShaderEntity(LcOpElementReadContext *context, LcOwShaderEntity *entity);

private:
    LcOwModuleElement() = delete;
};
