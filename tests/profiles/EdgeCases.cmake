# The values at the rules' edges, for the finder's and the pane's tests to run over as well: a
# depth of 0, a divisor that does not divide the versions evenly, an identifier and a keyword with
# letters beyond ASCII, and a display name with % and %@ in it.
set(PROFILE_APP_ID "org.example.ÄrgerÉdition")
set(PROFILE_APP_FOLDER "Ärger Édition")
set(PROFILE_APP_DISPLAY_NAME "100% Ärger %@ %d")
set(PROFILE_BUNDLE_VERSION_DIV_FACTOR 7)
set(PROFILE_VERSION_SUPPORTED 3)
set(PROFILE_RECURSIVE_DIR_DEPTH 0)
set(PROFILE_PANE_CLASS "EdgeCases")
set(PROFILE_DEMO_VENDOR "Édition")
set(PROFILE_DEMO_LATER_NAME "100% Ärger %@ 4")
set(PROFILE_DEMO_SIBLING_NAME "Ärger Server")
set(PROFILE_DEMO_SIBLING_ID "org.example.ÄrgerServer")
