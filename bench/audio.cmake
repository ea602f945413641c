# The audio service playing and recording a station, without a window or sound card.
if(TARGET ztv_services)
    ztv_add_benchmark(audio LINK ztv_services)
endif()
