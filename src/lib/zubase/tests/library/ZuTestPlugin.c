/* A test plug-in: one exported function that uses a library beside it. */

int ZuTestPluginDepValue(void);

int ZuTestPluginAnswer(void)
{
  return ZuTestPluginDepValue() + 2;
}
