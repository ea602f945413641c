ztv_add_benchmark(aac LINK codec_dabplus codec_aac)
