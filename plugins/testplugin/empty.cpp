extern "C" int TestPluginEmptyMarker() { return 1; }
