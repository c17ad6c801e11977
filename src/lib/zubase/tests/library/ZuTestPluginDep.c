/* The library that the test plug-in needs from its own folder. */

int ZuTestPluginDepValue(void)
{
  return 40;
}
