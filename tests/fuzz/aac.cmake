ztv_add_fuzzer(aac LINK codec_aac)
