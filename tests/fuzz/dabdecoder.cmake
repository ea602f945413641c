# Fuzz targets of the DAB decoder library: FIC, packet mode, PAD and MOT.
foreach(target dabdecoder_fic dabdecoder_packet dabdecoder_pad dabdecoder_mot)
    ztv_add_fuzzer(${target} LINK dabdecoder)
endforeach()
