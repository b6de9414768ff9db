# One static library per source folder; the folder's .cpp/.h files are picked up by glob so
# that adding a file needs no edit here. A folder without sources yet still gives a target.
function(qm_folder_library name dir)
    file(GLOB _cpp CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB _h CONFIGURE_DEPENDS ${dir}/*.h)
    if(_cpp)
        add_library(${name} STATIC ${_cpp} ${_h})
        target_link_libraries(${name} PUBLIC qm_settings ${ARGN})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE qm_settings ${ARGN})
    endif()
endfunction()

# One test executable per tests/<dir>/tst_*.cpp, linked to the given libraries.
set(QM_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "QTWEBENGINE_DISABLE_SANDBOX=1"
    "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox --disable-background-networking --disable-component-update"
    "QT_LOGGING_RULES=qt.webenginecontext.debug=false")

# qm_tests builds every test executable and nothing else (the sanitizer build needs no more).
if(NOT TARGET qm_tests)
    add_custom_target(qm_tests)
endif()

function(qm_folder_tests prefix dir)
    file(GLOB _tsts CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
    foreach(_t ${_tsts})
        get_filename_component(_n ${_t} NAME_WE)
        set(_target ${prefix}_${_n})
        add_executable(${_target} ${_t})
        target_link_libraries(${_target} PRIVATE qm_test_support ${ARGN})
        # Only tests that read fixtures get their absolute path, so that the others compile alike
        # in every checkout (see qm_qttest).
        file(READ ${_t} _src)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_t})
        string(FIND "${_src}" "QM_FIXTURES" _readsFixtures)
        if(_readsFixtures GREATER -1)
            target_compile_definitions(${_target} PRIVATE QM_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
        endif()
        # Tests may write plain string literals.
        target_compile_options(${_target} PRIVATE -UQT_NO_CAST_FROM_ASCII)
        set_target_properties(${_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        add_dependencies(qm_tests ${_target})
        add_test(NAME ${_target} COMMAND ${_target})
        set_tests_properties(${_target} PROPERTIES ENVIRONMENT "${QM_TEST_ENV}" TIMEOUT 600)
    endforeach()
endfunction()
