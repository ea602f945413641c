# The service manager's most frequent answers with a large service list.
if(TARGET ztv_services)
    ztv_add_benchmark(services LINK ztv_services ztv_resources)
endif()
