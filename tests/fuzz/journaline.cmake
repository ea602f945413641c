# Journaline data groups and cache images through the decoder to the rendered pages.
if(TARGET journaline_renderer)
    ztv_add_fuzzer(journaline LINK journaline_renderer)
endif()
