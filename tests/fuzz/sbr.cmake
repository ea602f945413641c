ztv_add_fuzzer(sbr LINK codec_aac codec_sbr)
