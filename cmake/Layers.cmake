# The plug-in's own code is built in layers, lowest first: engine, services,
# presets, platform, processor; the kit above services and presets; the editor
# above all of them; the wrappers on top. Each layer is a library of its own
# that links only the layers below it. Every layer includes from the project
# root, so include paths alone cannot stop a header of a higher layer from
# being included: the include check below fails the build instead.
#
# JUCE's modules are compiled once, into the shared-code target "QUARNE" that
# juce_add_plugin makes (it links the modules privately). The layers are object
# libraries compiled with QUARNE's include paths, definitions and options, and
# their objects go into QUARNE, which both plug-in formats link.

include(${CMAKE_CURRENT_LIST_DIR}/LayerOrder.cmake)

add_custom_target(quarne_include_check
    COMMAND ${CMAKE_COMMAND} -DQUARNE_SOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that no layer includes a header of a layer above it"
    VERBATIM)

# quarne_add_layer(<layer> SOURCES <files...>): the layer's library
# quarne_<layer>, linked into QUARNE. A layer with no sources yet is an
# interface library, so that the layers above can still name it.
function(quarne_add_layer layer)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES")
    set(target quarne_${layer})

    if(arg_SOURCES)
        add_library(${target} OBJECT ${arg_SOURCES})
        target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:QUARNE,INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:QUARNE,COMPILE_DEFINITIONS>)
        target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:QUARNE,COMPILE_OPTIONS> ${QUARNE_SANITIZE_FLAGS})
        target_compile_features(${target} PRIVATE $<TARGET_PROPERTY:QUARNE,COMPILE_FEATURES>)
        set_target_properties(${target} PROPERTIES
            CXX_VISIBILITY_PRESET hidden
            VISIBILITY_INLINES_HIDDEN ON
            POSITION_INDEPENDENT_CODE ON)
        foreach(below ${QUARNE_LAYER_BELOW_${layer}})
            if(TARGET quarne_${below})
                target_link_libraries(${target} PRIVATE quarne_${below})
            endif()
        endforeach()
        add_dependencies(${target} quarne_include_check)
    else()
        add_library(${target} INTERFACE)
    endif()

    target_link_libraries(QUARNE PRIVATE ${target})
endfunction()
