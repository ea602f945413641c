# The HTTP server's request parsing: whatever a connection sends.
if(TARGET ztv_common)
    ztv_add_fuzzer(http_request LINK ztv_common)
endif()
