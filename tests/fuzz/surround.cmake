ztv_add_fuzzer(surround LINK codec_surround codec_aac)
