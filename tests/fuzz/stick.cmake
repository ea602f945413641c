# The stand-in stick's ETI readers: a recording on disk and a named pipe fed as a tuner would.
if(TARGET RTKDAB)
    ztv_add_fuzzer(eti)
    target_sources(fuzz_eti PRIVATE ${PROJECT_SOURCE_DIR}/stick/src/eti_frame.cpp
                                    ${PROJECT_SOURCE_DIR}/stick/src/eti_source.cpp)
    target_include_directories(fuzz_eti PRIVATE ${PROJECT_SOURCE_DIR}/stick/src)
endif()
