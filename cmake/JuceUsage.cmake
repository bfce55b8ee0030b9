# JUCE modules are interface libraries whose sources compile into whatever links
# them. Our static libraries link them privately, so JUCE is compiled exactly once
# per library, and then hand on JUCE's headers and settings (but not its sources)
# to the executables that link the library. The tests thereby run the very
# objects that go into the plug-in.
#
# JUCE's folders are system folders to us, here and in the targets that link
# ours, so that a build reports what it finds in our code, not in JUCE's.
function(varnelle_export_juce_usage target)
    target_include_directories(${target} INTERFACE
        $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" juce_folders "${JUCE_MODULES_DIR}")
    target_include_directories(${target} SYSTEM INTERFACE
        "$<FILTER:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,INCLUDE,^${juce_folders}(/|$)>")
    target_compile_definitions(${target} INTERFACE
        $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)

    # JUCE's own sources compile into the library: no warnings from them either.
    file(GLOB juce_sources "${JUCE_MODULES_DIR}/*/*.cpp")
    set_source_files_properties(${juce_sources} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "$<IF:$<CXX_COMPILER_ID:MSVC>,/w,-w>")
endfunction()

# Every target that links a JUCE module sees the module's folders as system folders.
function(varnelle_treat_juce_as_system)
    get_property(modules GLOBAL PROPERTY _juce_module_names)
    foreach(module IN LISTS modules ITEMS juce_vst3_headers juce_lilv_headers juce_ara_headers)
        if(TARGET ${module})
            set_target_properties(${module} PROPERTIES SYSTEM ON)
        endif()
    endforeach()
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
