ztv_add_benchmark(codec LINK codec_dabplus codec_layer2)
