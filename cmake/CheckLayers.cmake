# Checks that every folder of the sources includes only from itself and from the folders below it:
#   cmake -DSOURCE_DIR=<repository>/src -P cmake/CheckLayers.cmake
# Fails naming each file and include that reaches a folder at the same height or above, and each folder that has
# no place among the layers yet (a new folder is given one here). Above engine/, the engines' folders are out of
# reach.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "Give the source folder: cmake -DSOURCE_DIR=<repository>/src -P CheckLayers.cmake")
endif()

# The height of each folder, lowest first. Folders of the same height do not include each other.
set(layer_core 0)
set(layer_vba 1)
set(layer_automation 2)
# The workbook file formats, read and written without an office.
set(layer_formats 2)
set(layer_libraries 3)
# The Windows objects component: loaded by the office, it shares only the list of provided classes.
set(layer_automation/libreoffice/windowsobjects 3)
set(layer_settings 3)
set(layer_batch 4)
set(layer_job 5)
set(layer_automation/libreoffice 6)
set(layer_automation/com 6)
set(layer_engine 7)
set(layer_cli 8)
set(layer_ui 8)
set(layer_app 9)
# The engines are reached from above through engine/ alone, so that a front end works with whichever engines a
# build has.
set(engine_folders automation/libreoffice automation/com)

# The folder an include path names: an engine's folder, or the first component; empty for an include that names
# no folder of ours (a file beside the including one, or a library's header).
function(included_folder path result)
    set(folder "")
    if(path MATCHES "^(automation/libreoffice/windowsobjects)/")
        set(folder "${CMAKE_MATCH_1}")
    elseif(path MATCHES "^(automation/(libreoffice|com))/")
        set(folder "${CMAKE_MATCH_1}")
    elseif(path MATCHES "^([A-Za-z_]+)/")
        if(DEFINED layer_${CMAKE_MATCH_1})
            set(folder "${CMAKE_MATCH_1}")
        endif()
    endif()
    set(${result} "${folder}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT sources)
set(faults "")
foreach(source IN LISTS sources)
    get_filename_component(folder "${source}" DIRECTORY)
    if(NOT DEFINED layer_${folder})
        list(APPEND faults "src/${source}: the folder '${folder}' has no layer (give it one in CheckLayers.cmake)")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "\"([^\"]+)\"")
            continue()
        endif()
        set(path "${CMAKE_MATCH_1}")
        included_folder("${path}" target)
        if(target STREQUAL "" OR target STREQUAL folder)
            continue()
        endif()
        if(NOT "${layer_${target}}" LESS "${layer_${folder}}")
            list(APPEND faults
                 "src/${source}: #include \"${path}\" reaches from ${folder} to ${target}, which is not below it")
        elseif(target IN_LIST engine_folders AND "${layer_${folder}}" GREATER "${layer_engine}")
            list(APPEND faults "src/${source}: #include \"${path}\" reaches the engine ${target} past engine/")
        endif()
    endforeach()
endforeach()

if(faults)
    foreach(fault IN LISTS faults)
        message(NOTICE "${fault}")
    endforeach()
    message(FATAL_ERROR "The layers do not hold: a folder includes from one that is not below it (see above)")
endif()
list(LENGTH sources count)
message(STATUS "Layers hold: ${count} files include only from the folders below their own")
