# The local HTTP server: ajax requests over keep-alive connections, and many short connections.
if(TARGET ztv_common)
    ztv_add_benchmark(http_server LINK ztv_common)
endif()
