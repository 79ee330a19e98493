# The sources of the readers the fuzz targets reach, for the fuzz build and for the unit tests that replay the
# inputs the fuzzing found (ZARODODI_ROOT: the project's folder). And the names of the targets (FuzzTargets.cpp).
# The file formats' readers, and with them the layers without office or window (all of their files: the readers
# call into them).
file(GLOB ZARODODI_FUZZ_READER_SOURCES CONFIGURE_DEPENDS ${ZARODODI_ROOT}/src/core/*.cpp
     ${ZARODODI_ROOT}/src/vba/*.cpp ${ZARODODI_ROOT}/src/formats/*.cpp ${ZARODODI_ROOT}/src/automation/*.cpp
     ${ZARODODI_ROOT}/src/settings/*.cpp ${ZARODODI_ROOT}/src/batch/*.cpp)
set(ZARODODI_FUZZ_TARGETS compound-file zip-archive vba-decompression dir-stream vba-project code-page-text
    conditional-compilation vba-source ini-file list-file parameter-string resume-report summary-information
    core-properties)
