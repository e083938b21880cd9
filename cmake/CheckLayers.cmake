# Fails when a file of a layer includes a header of a layer that does not lie
# below it (see Layers.cmake for the order). Run with
# cmake -DQUARNE_SOURCE_DIR=<root> [-DQUARNE_LAYER_ROOT=<folder to check>] -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/LayerOrder.cmake)

if(NOT QUARNE_LAYER_ROOT)
    set(QUARNE_LAYER_ROOT ${QUARNE_SOURCE_DIR})
endif()

set(layers ${QUARNE_LAYER_ORDER} resources)
set(QUARNE_LAYER_BELOW_resources "")
set(wrong "")

foreach(layer ${layers})
    file(GLOB_RECURSE files ${QUARNE_LAYER_ROOT}/${layer}/*.h ${QUARNE_LAYER_ROOT}/${layer}/*.hpp ${QUARNE_LAYER_ROOT}/${layer}/*.cpp)
    foreach(file ${files})
        get_filename_component(folder ${file} DIRECTORY)
        file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
        foreach(line ${includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")

            # Beside the including file first, then from the project root, as the compiler looks.
            if(EXISTS ${folder}/${included})
                get_filename_component(path ${folder}/${included} ABSOLUTE)
            else()
                get_filename_component(path ${QUARNE_LAYER_ROOT}/${included} ABSOLUTE)
            endif()

            file(RELATIVE_PATH relative ${QUARNE_LAYER_ROOT} ${path})
            string(REGEX REPLACE "/.*" "" includedLayer "${relative}")

            if(includedLayer STREQUAL layer OR NOT includedLayer IN_LIST layers)
                continue()
            endif()
            if(NOT includedLayer IN_LIST QUARNE_LAYER_BELOW_${layer})
                file(RELATIVE_PATH shown ${QUARNE_LAYER_ROOT} ${file})
                list(APPEND wrong "  ${shown} (${layer}) includes \"${included}\" (${includedLayer})")
            endif()
        endforeach()
    endforeach()
endforeach()

if(wrong)
    list(JOIN wrong "\n" text)
    message(FATAL_ERROR "Includes against the layer order:\n${text}")
endif()
