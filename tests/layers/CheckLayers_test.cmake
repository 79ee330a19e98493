# Runs the layer check on a small source tree written from the table below, and checks that it names every include
# that breaks the layers and none that keeps them; then on trees with and without include cycles:
#   cmake -DCHECK_SCRIPT=<repository>/cmake/CheckLayers.cmake -DWORK_DIR=<scratch folder> -P CheckLayers_test.cmake
cmake_minimum_required(VERSION 3.25)

# Each case: the including file, the include, and how the check must take it ("keeps" or the words of its fault).
set(cases
    "core/PathRules.cpp|core/Error.h|keeps"
    "automation/Variant.cpp|core/Error.h|keeps"
    "vba/VbaLexer.cpp|core/PathRules.h|keeps"
    "automation/Variant.cpp|vba/VbaLexer.h|keeps"
    "ui/VbaHighlighter.cpp|vba/VbaLexer.h|keeps"
    "libraries/MacroCatalogue.cpp|automation/Variant.h|keeps"
    "formats/VbaProjectFile.cpp|vba/ConditionalCompilation.h|keeps"
    "formats/ZipArchive.cpp|core/Error.h|keeps"
    "engines/libreoffice/WorkbookStore.cpp|formats/ZipArchive.h|keeps"
    "batch/RunJob.cpp|settings/Options.h|keeps"
    "batch/RunJob.cpp|libraries/LibraryCheck.h|keeps"
    "job/JobPlan.cpp|batch/RunJob.h|keeps"
    "engines/libreoffice/ExcelObjects.cpp|automation/Variant.h|keeps"
    "engines/libreoffice/ExcelObjects.cpp|engines/libreoffice/UnoSupport.h|keeps"
    "engine/EngineScope.cpp|engines/libreoffice/LibreOfficeEngine.h|keeps"
    "engine/EngineScope.cpp|engines/com/ComEngine.h|keeps"
    "app/main.cpp|ui/MainWindow.h|keeps"
    "app/main.cpp|engine/EngineScope.h|keeps"
    "ui/MainWindow.cpp|MainWindow.h|keeps"
    "ui/MainWindow.cpp|ui_MainWindow.h|keeps"
    "cli/main.cpp|gtest/gtest.h|keeps"
    "core/PathRules.cpp|settings/Options.h|reaches from core to settings"
    "core/PathRules.cpp|vba/VbaLexer.h|reaches from core to vba"
    "vba/SourceAdaptation.cpp|automation/Variant.h|reaches from vba to automation"
    "automation/Variant.cpp|libraries/MacroCatalogue.h|reaches from automation to libraries"
    "formats/ZipArchive.cpp|automation/Variant.h|reaches from formats to automation"
    "automation/Variant.cpp|formats/ZipArchive.h|reaches from automation to formats"
    "formats/ZipArchive.cpp|engines/libreoffice/UnoSupport.h|reaches from formats to engines/libreoffice"
    "settings/Options.cpp|libraries/LibraryFiles.h|reaches from settings to libraries"
    "libraries/LibraryCheck.cpp|settings/Options.h|reaches from libraries to settings"
    "libraries/LibraryCheck.cpp|batch/RunJob.h|reaches from libraries to batch"
    "batch/RunJob.cpp|job/JobPlan.h|reaches from batch to job"
    "automation/Variant.cpp|engines/libreoffice/CellName.h|reaches from automation to engines/libreoffice"
    "engines/libreoffice/CellName.cpp|engine/EngineSettings.h|reaches from engines/libreoffice to engine"
    "engines/libreoffice/CellName.cpp|engines/com/ComText.h|reaches from engines/libreoffice to engines/com"
    "cli/main.cpp|engines/libreoffice/CellName.h|reaches the engine engines/libreoffice past engine/"
    "ui/MainWindow.cpp|engines/com/ComEngine.h|reaches the engine engines/com past engine/"
    "cli/RunCommand.cpp|ui/MainWindow.h|reaches from cli to ui"
    "ui/MainWindow.cpp|cli/Commands.h|reaches from ui to cli"
    "engine/EngineScope.cpp|app/SplashScreen.h|reaches from engine to app")

set(tree "${WORK_DIR}/src")
file(REMOVE_RECURSE "${tree}")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 source)
    list(GET fields 1 include)
    file(APPEND "${tree}/${source}" "#include \"${include}\"\n")
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${tree}" -P "${CHECK_SCRIPT}" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(mistakes "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 source)
    list(GET fields 1 include)
    list(GET fields 2 expected)
    set(named "src/${source}: #include \"${include}\"")
    string(FIND "${output}" "${named}" at)
    if(expected STREQUAL "keeps" AND NOT at EQUAL -1)
        list(APPEND mistakes "refused: ${named}")
    elseif(NOT expected STREQUAL "keeps")
        string(FIND "${output}" "${named} ${expected}" at)
        if(at EQUAL -1)
            list(APPEND mistakes "not named as '${expected}': ${named}")
        endif()
    endif()
endforeach()
if(result EQUAL 0)
    list(APPEND mistakes "the check passed a tree that breaks the layers")
endif()

# A folder without a layer is named, and a tree that keeps the layers passes.
file(REMOVE_RECURSE "${tree}")
file(WRITE "${tree}/plugins/Extra.cpp" "#include \"core/Error.h\"\n")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${tree}" -P "${CHECK_SCRIPT}" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0 OR NOT output MATCHES "src/plugins/Extra.cpp: the folder 'plugins' has no layer")
    list(APPEND mistakes "a folder without a layer passed:\n${output}")
endif()
file(REMOVE_RECURSE "${tree}")
file(WRITE "${tree}/ui/MainWindow.cpp" "#include \"engine/EngineScope.h\"\n#include \"batch/RunJob.h\"\n")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${tree}" -P "${CHECK_SCRIPT}" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    list(APPEND mistakes "a tree that keeps the layers failed:\n${output}")
endif()
file(REMOVE_RECURSE "${tree}")

# Include cycles: through a chain of three, with an include beside the file, and through a source including the
# other's header (X.h and X.cpp count as one); each is named as its chain, and what only includes a cycle is not.
# A diamond is no cycle.
file(WRITE "${tree}/engine/A.h" "#include \"engine/B.h\"\n")
file(WRITE "${tree}/engine/A.cpp" "#include \"engine/A.h\"\n")
file(WRITE "${tree}/engine/B.h" "#pragma once\n")
file(WRITE "${tree}/engine/B.cpp" "#include \"engine/B.h\"\n#include \"C.h\"\n")
file(WRITE "${tree}/engine/C.h" "#include \"engine/A.h\"\n")
file(WRITE "${tree}/engine/D.cpp" "#include \"engine/A.h\"\n#include \"engine/E.h\"\n")
file(WRITE "${tree}/engine/E.h" "#include \"engine/F.h\"\n")
file(WRITE "${tree}/engine/F.h" "#pragma once\n")
file(WRITE "${tree}/engine/F.cpp" "#include \"engine/F.h\"\n#include \"engine/E.h\"\n")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${tree}" -P "${CHECK_SCRIPT}" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    list(APPEND mistakes "a tree with include cycles passed")
endif()
foreach(cycle "src/engine/A: include cycle engine/A -> engine/B -> engine/C -> engine/A"
        "src/engine/E: include cycle engine/E -> engine/F -> engine/E")
    string(FIND "${output}" "${cycle}" at)
    if(at EQUAL -1)
        list(APPEND mistakes "not named: ${cycle}\n${output}")
    endif()
endforeach()
if(output MATCHES "engine/D")
    list(APPEND mistakes "a file that only includes a cycle was named:\n${output}")
endif()
file(REMOVE_RECURSE "${tree}")
file(WRITE "${tree}/core/A.h" "#include \"core/B.h\"\n#include \"core/C.h\"\n")
file(WRITE "${tree}/core/B.h" "#include \"core/D.h\"\n")
file(WRITE "${tree}/core/C.h" "#pragma once\n")
file(WRITE "${tree}/core/C.cpp" "#include \"C.h\"\n#include \"core/D.h\"\n")
file(WRITE "${tree}/core/D.h" "#pragma once\n")
file(WRITE "${tree}/core/D.cpp" "#include \"core/D.h\"\n")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${tree}" -P "${CHECK_SCRIPT}" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    list(APPEND mistakes "a tree without include cycles failed:\n${output}")
endif()
file(REMOVE_RECURSE "${tree}")

if(mistakes)
    list(JOIN mistakes "\n" text)
    message(FATAL_ERROR "The layer check is wrong:\n${text}")
endif()
