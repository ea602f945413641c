# The kinds of target in this project. Each takes every source file of its folder.

function(ztv_collect_sources out)
    list(TRANSFORM ARGN APPEND "/*.cpp" OUTPUT_VARIABLE sources)
    list(TRANSFORM ARGN APPEND "/*.h" OUTPUT_VARIABLE headers)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${sources} ${headers})
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# ztv_add_library(<name> [PUBLIC <targets>] [PRIVATE <targets>])
# A Qt-free library: other targets see include/ only, src/ is private.
function(ztv_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
    ztv_collect_sources(files include src)
    add_library(${name} STATIC ${files})
    target_include_directories(${name} PUBLIC include PRIVATE src)
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

# ztv_add_layer(<folder> [PUBLIC <targets>] [PRIVATE <targets>])
# The layer src/<folder> of the application, as the target ztv_<folder>. Its headers are included as
# "<folder>/...", through a link that only the layers above it have on their include path.
function(ztv_add_layer folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
    ztv_collect_sources(files ${CMAKE_CURRENT_SOURCE_DIR})
    list(FILTER files EXCLUDE REGEX "/main\\.cpp$")
    set(root ${CMAKE_CURRENT_BINARY_DIR}/include)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)

    add_library(ztv_${folder} STATIC ${files})
    set_target_properties(ztv_${folder} PROPERTIES AUTOMOC ON)
    target_include_directories(ztv_${folder} PUBLIC ${root})
    target_link_libraries(ztv_${folder} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

# ztv_add_test(<name> [QT] [LINK <targets>] [INSIDE <libraries>] [NEEDS <targets>] [LABELS <labels>])
# One GoogleTest program. QT runs it inside an offscreen QApplication; INSIDE opens the private
# headers of the named libraries; NEEDS names programs that the tests start.
function(ztv_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "" "LINK;INSIDE;NEEDS;LABELS")
    ztv_collect_sources(files ${CMAKE_CURRENT_SOURCE_DIR})
    add_executable(${name} ${files})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/testbin)
    target_link_libraries(${name} PRIVATE ${arg_LINK} ${arg_INSIDE})
    if(arg_QT)
        target_link_libraries(${name} PRIVATE test_main_qt)
    else()
        target_link_libraries(${name} PRIVATE test_main)
    endif()
    foreach(library IN LISTS arg_INSIDE)
        target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${library},SOURCE_DIR>/src)
    endforeach()
    if(arg_NEEDS)
        add_dependencies(${name} ${arg_NEEDS})
    endif()
    if(NOT arg_LABELS)
        set(arg_LABELS unit)
    endif()
    # Optimising test code costs far more build time than it saves when running.
    target_compile_options(${name} PRIVATE -O1)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
        TEST_PREFIX "${name}." PROPERTIES TIMEOUT 240 LABELS ${arg_LABELS})
endfunction()

# ztv_add_fuzzer(<name> [LINK <targets>])
# The fuzz target tests/fuzz/<name>.cpp. Outside the fuzzing build it is a test that replays the
# inputs in tests/fuzz/corpus/<name>/.
function(ztv_add_fuzzer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK")
    add_executable(fuzz_${name} ${name}.cpp)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/testbin)
    target_link_libraries(fuzz_${name} PRIVATE ${arg_LINK})
    if(ZTV_FUZZ)
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    else()
        target_link_libraries(fuzz_${name} PRIVATE fuzz_replay)
        add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
        set_tests_properties(fuzz_replay.${name} PROPERTIES TIMEOUT 240 LABELS unit)
    endif()
endfunction()

# ztv_add_benchmark(<name> [LINK <targets>])
# The Google Benchmark program bench/<name>.cpp.
function(ztv_add_benchmark name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK")
    add_executable(bench_${name} ${name}.cpp)
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/benchbin)
    target_link_libraries(bench_${name} PRIVATE ${arg_LINK} test_support benchmark::benchmark_main)
endfunction()
