# Cache files read back from disk: whatever a damaged or foreign file holds.
if(TARGET ztv_receiver)
    ztv_add_fuzzer(cache_file LINK ztv_common ztv_receiver)
endif()
