# JUCE modules are interface libraries whose sources compile into whatever links
# them. Our static libraries link them privately, so JUCE is compiled exactly once
# per library, and then hand on JUCE's headers and settings (but not its sources)
# to the executables that link the library. The tests thereby run the very
# objects that go into the plug-in.
function(varnelle_export_juce_usage target)
    target_include_directories(${target} INTERFACE
        $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE
        $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
endfunction()

# Settings every JUCE build of ours shares.
set(VARNELLE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
