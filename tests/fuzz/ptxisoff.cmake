ztv_add_fuzzer(ptxisoff LINK ptxisoff)
