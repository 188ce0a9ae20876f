# Debian's JUCE modules with the patches of this folder applied. The build folder gets a module tree
# of its own: the modules a patch changes are copied there and patched, every other module is a
# link to the installed one. Every JUCE target then takes its sources and headers from that tree,
# so the plug-in, the tests and the tools all build from the same patched modules. The installed
# files are never changed, and nothing is downloaded.
#
# Included right after find_package(JUCE); afterwards JUCE_MODULES_DIR names the build folder's tree.

set(quorvane_juce_patch_folder "${CMAKE_CURRENT_LIST_DIR}")

function(quorvane_patch_juce_modules)
    # Each patch, the installed file it changes and that file's SHA-256 in Debian's 7.0.5+ds-1; they are
    # applied in this order, so a patch may build on an earlier one to the same file.
    set(patches
        "focus_gain_keeps_the_focused_component.patch|juce_gui_basics/windows/juce_ComponentPeer.cpp|25a7c091516cd2c8393f7110e883b6d3e9a75a7ce51d2ae3252c7366d88b1f96"
        "vst3_run_loop_unregisters_one_view.patch|juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp|394b2e7f715833b8400e08b500cc1ccaf41dc1e780ab72c00e100a2c18fb4fc9"
        "vst3_parameter_flag_needs_no_heap_on_the_audio_thread.patch|juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp|394b2e7f715833b8400e08b500cc1ccaf41dc1e780ab72c00e100a2c18fb4fc9"
        "vst3_input_mapping_is_read_in_place.patch|juce_audio_processors/format_types/juce_VST3Common.h|bd22209c331dda6a1bc7eab610a440a581bf24058db16fab9312563893bb80ac"
        "render_frame_releases_a_new_context.patch|juce_opengl/opengl/juce_OpenGLContext.cpp|7a046ff30875371568e1e39c38532f8ac8f25758e53bce8e5a494475faf8b4fb"
        "x11_queued_events_are_delivered.patch|juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp|7df227ec74c7c5fabb6cf4047c662d4ef9f873081001ae0a8960baad40024d3d"
        "x11_window_keeps_its_newest_size.patch|juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp|7df227ec74c7c5fabb6cf4047c662d4ef9f873081001ae0a8960baad40024d3d"
        "x11_window_frees_its_colormap.patch|juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp|7df227ec74c7c5fabb6cf4047c662d4ef9f873081001ae0a8960baad40024d3d"
        "opengl_context_frees_its_visual.patch|juce_opengl/native/juce_OpenGL_linux_X11.h|6055817bc76681bc9b6cf0763cf34ddf98436daa1abe520d57902cda53cca8b0"
        "x11_first_paint_keeps_the_requested_bounds.patch|juce_gui_basics/native/juce_linux_Windowing.cpp|20c9f9c5ca1276c63fff0ee6013ae73bb77ce47b82f3282e8bd2c358d0c3fd5c")

    set(installed_tree "${JUCE_MODULES_DIR}")

    find_program(QUORVANE_PATCH_PROGRAM patch)
    if(NOT QUORVANE_PATCH_PROGRAM)
        message(FATAL_ERROR "The 'patch' program is needed to build JUCE's patched modules: install Debian's "
            "package 'patch' (scripts/setup.sh does).")
    endif()

    # A patch made for another version of a file might apply in the wrong place, or mend nothing: the
    # installed file must be the one the patch was made for.
    set(patched_modules)
    set(stamp "")
    foreach(entry IN LISTS patches)
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 patch_name)
        list(GET fields 1 patched_file)
        list(GET fields 2 expected_hash)
        set(patch_file "${quorvane_juce_patch_folder}/${patch_name}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")

        set(installed_file "${installed_tree}/${patched_file}")
        if(NOT EXISTS "${installed_file}")
            message(FATAL_ERROR "JUCE's ${patched_file} is missing from ${installed_tree}; "
                "juce_patches/${patch_name} changes it.")
        endif()
        file(SHA256 "${installed_file}" installed_hash)
        if(NOT installed_hash STREQUAL expected_hash)
            message(FATAL_ERROR "Debian's JUCE changed ${installed_file}: its SHA-256 is ${installed_hash}, "
                "but juce_patches/${patch_name} was made for the file of JUCE 7.0.5+ds-1 (${expected_hash}). "
                "Check whether the fault that patch mends is still there, then renew the patch and its "
                "checksum in juce_patches/PatchedJuceModules.cmake, or drop it.")
        endif()

        string(REGEX REPLACE "/.*" "" module_name "${patched_file}")
        list(APPEND patched_modules ${module_name})
        file(SHA256 "${patch_file}" patch_hash)
        string(APPEND stamp "${patch_name} ${patch_hash} ${installed_hash}\n")
    endforeach()
    list(REMOVE_DUPLICATES patched_modules)

    # The tree's folder is named after the patches and the files they change. A change of either
    # makes a new tree whose sources are all new to the build, so nothing compiled from an older
    # copy stays in use (a module no longer patched is a link to the installed files again, which are
    # older than what was compiled from the copy). The same patches leave the tree and its copies'
    # timestamps alone, and nothing is compiled again for a configure run.
    string(SHA256 tree_hash "${stamp}")
    string(SUBSTRING "${tree_hash}" 0 12 tree_hash)
    set(patched_tree "${CMAKE_BINARY_DIR}/juce_modules_${tree_hash}")
    file(GLOB older_trees LIST_DIRECTORIES true "${CMAKE_BINARY_DIR}/juce_modules_*" "${CMAKE_BINARY_DIR}/juce_modules")
    list(REMOVE_ITEM older_trees "${patched_tree}")
    if(older_trees)
        file(REMOVE_RECURSE ${older_trees})
    endif()
    set(stamp_file "${patched_tree}/patches.stamp")
    set(previous_stamp "")
    if(EXISTS "${stamp_file}")
        file(READ "${stamp_file}" previous_stamp)
    endif()
    if(NOT previous_stamp STREQUAL stamp)
        message(STATUS "Patching JUCE's modules into ${patched_tree}")
        file(REMOVE_RECURSE "${patched_tree}")
        file(MAKE_DIRECTORY "${patched_tree}")
        file(GLOB module_folders LIST_DIRECTORIES true RELATIVE "${installed_tree}"
            "${installed_tree}/*")
        foreach(module_name IN LISTS module_folders)
            if(module_name IN_LIST patched_modules)
                file(COPY "${installed_tree}/${module_name}" DESTINATION "${patched_tree}")
            else()
                file(CREATE_LINK "${installed_tree}/${module_name}"
                    "${patched_tree}/${module_name}" SYMBOLIC)
            endif()
        endforeach()

        foreach(entry IN LISTS patches)
            string(REGEX REPLACE "\\|.*" "" patch_name "${entry}")
            execute_process(
                COMMAND "${QUORVANE_PATCH_PROGRAM}" -p1 --forward --batch --silent
                        --input "${quorvane_juce_patch_folder}/${patch_name}"
                WORKING_DIRECTORY "${patched_tree}"
                RESULT_VARIABLE patch_result
                OUTPUT_VARIABLE patch_output
                ERROR_VARIABLE patch_output)
            if(NOT patch_result EQUAL 0)
                file(REMOVE_RECURSE "${patched_tree}")
                message(FATAL_ERROR "juce_patches/${patch_name} does not apply to JUCE's modules:\n${patch_output}")
            endif()
        endforeach()
        file(WRITE "${stamp_file}" "${stamp}")
    endif()

    # find_package(JUCE) made the module targets on the installed tree; their sources, include folders
    # and module paths now point into the build folder's tree instead.
    get_directory_property(juce_targets DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" BUILDSYSTEM_TARGETS)
    foreach(juce_target IN LISTS juce_targets)
        foreach(property INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_JUCE_MODULE_PATH
                         INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS)
            get_target_property(value ${juce_target} ${property})
            if(value)
                string(REPLACE "${installed_tree}" "${patched_tree}" value "${value}")
                set_target_properties(${juce_target} PROPERTIES ${property} "${value}")
            endif()
        endforeach()
    endforeach()

    set(JUCE_MODULES_DIR "${patched_tree}" PARENT_SCOPE)
endfunction()

quorvane_patch_juce_modules()
