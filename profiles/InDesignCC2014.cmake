# The target profile of the default pane: the application it serves, fixed per build.
# Six constants, read by the rules as they stand:
set(PROFILE_APP_ID "com.adobe.InDesign")         # bundle identifier, compared ignoring case
set(PROFILE_APP_FOLDER "InDesign")               # keyword of the folders the scan searches
set(PROFILE_APP_DISPLAY_NAME "InDesign CC 2014") # base of every display name
set(PROFILE_BUNDLE_VERSION_DIV_FACTOR 1000)      # a version's integer value divided by this...
set(PROFILE_VERSION_SUPPORTED 10)                # ...must give this quotient
set(PROFILE_RECURSIVE_DIR_DEPTH 1)               # how deep the scan searches matching folders
# The pane's class name: it names the hand-off link (private/tmp/<class>), the bundle
# (<class>.bundle) and the view (<class>.ui).
set(PROFILE_PANE_CLASS "InDesignCC2014")
# What the demo computer lays out beside the supported copies: a later version, and another
# application whose name and identifier look alike.
set(PROFILE_DEMO_VENDOR "Acme")
set(PROFILE_DEMO_LATER_NAME "InDesign CC 2015")
set(PROFILE_DEMO_SIBLING_NAME "InDesign Server CC 2014")
set(PROFILE_DEMO_SIBLING_ID "com.adobe.InDesignServer")
