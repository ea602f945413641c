ztv_add_benchmark(dabdecoder LINK dabdecoder)
