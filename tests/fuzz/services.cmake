# The audio service's decoder driving and PAD handling: whatever a sub-channel carries. The journal of an
# interrupted MP4 recording: whatever a damaged data folder holds.
if(TARGET ztv_services)
    ztv_add_fuzzer(audio_service LINK ztv_services)
    ztv_add_fuzzer(recording_journal LINK ztv_services)
endif()
if(TARGET fuzz_audio_service)
    target_include_directories(fuzz_audio_service PRIVATE ${PROJECT_SOURCE_DIR}/codec/dabplus/src)
endif()
