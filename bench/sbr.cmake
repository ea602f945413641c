ztv_add_benchmark(sbr LINK codec_dabplus codec_aac codec_sbr)
