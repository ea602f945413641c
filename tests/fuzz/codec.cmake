ztv_add_fuzzer(superframe LINK codec_dabplus)
ztv_add_fuzzer(layer2_frame LINK codec_layer2)
# The superframe target makes the protection right with the parser's own CRC and layout.
target_include_directories(fuzz_superframe PRIVATE ${PROJECT_SOURCE_DIR}/codec/dabplus/src)
# The Layer II target makes the CRC-16 right with the decoder's allocation tables.
target_include_directories(fuzz_layer2_frame PRIVATE ${PROJECT_SOURCE_DIR}/codec/layer2/src)
