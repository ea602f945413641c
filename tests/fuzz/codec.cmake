ztv_add_fuzzer(superframe LINK codec_dabplus)
ztv_add_fuzzer(layer2_frame LINK codec_layer2)
