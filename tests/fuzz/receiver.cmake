if(TARGET ztv_receiver)
    ztv_add_fuzzer(ensemble_database LINK ztv_receiver)
endif()
