ztv_add_benchmark(ptxisoff LINK ptxisoff)
