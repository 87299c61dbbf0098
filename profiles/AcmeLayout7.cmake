# A fictional target that shows the tree builds a pane for any application: a depth of 2, a
# keyword of two words, versions 7000 to 7999.
set(PROFILE_APP_ID "com.example.AcmeLayout")
set(PROFILE_APP_FOLDER "Acme Layout")
set(PROFILE_APP_DISPLAY_NAME "Acme Layout 7")
set(PROFILE_BUNDLE_VERSION_DIV_FACTOR 1000)
set(PROFILE_VERSION_SUPPORTED 7)
set(PROFILE_RECURSIVE_DIR_DEPTH 2)
set(PROFILE_PANE_CLASS "AcmeLayout7")
set(PROFILE_DEMO_VENDOR "Studio")
set(PROFILE_DEMO_LATER_NAME "Acme Layout 8")
set(PROFILE_DEMO_SIBLING_NAME "Acme Layout Server 7")
set(PROFILE_DEMO_SIBLING_ID "com.example.AcmeLayoutServer")
