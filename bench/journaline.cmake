# Taking in Journaline objects and rendering pages (the renderer needs Qt Core).
if(TARGET journaline_renderer)
    ztv_add_benchmark(journaline LINK journaline_renderer)
    target_include_directories(bench_journaline PRIVATE ${PROJECT_SOURCE_DIR}/tests/journaline)
endif()
