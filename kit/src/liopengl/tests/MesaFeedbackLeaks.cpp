// Leak-checker suppressions of the renderer's test program.
//
// Mesa's software rasteriser keeps the blocks of its feedback-mode stage
// when a context that drew in feedback mode is destroyed (one set per
// context, whatever was drawn); the lights' comparison with OpenGL's own
// vertex colours needs feedback mode. The blocks are Mesa's, not ours, and
// Mesa's driver has no symbols to name a narrower frame, so the leak checker
// is told to ignore allocations made inside that driver.

extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:swrast_dri.so\n";
}
