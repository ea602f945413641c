# What `cmake --install` puts in place, and the Debian package CPack makes of it.
#
# The program looks for the stick library, the demo ensembles and the release history beside its own
# file, so they share one private folder; bin/ holds a link to the program.
include(GNUInstallDirs)

set(ZTV_INSTALL_PRIVATE ${CMAKE_INSTALL_LIBDIR}/zentavio)

if(TARGET zentavio)
    install(TARGETS zentavio RUNTIME DESTINATION ${ZTV_INSTALL_PRIVATE})
    install(TARGETS RTKDAB LIBRARY DESTINATION ${ZTV_INSTALL_PRIVATE} NAMELINK_SKIP)
    install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ensembles DESTINATION ${ZTV_INSTALL_PRIVATE}
            FILES_MATCHING PATTERN "*.eti")
    install(FILES ${PROJECT_SOURCE_DIR}/resources/timeline/Wld_PTX_Timeline.html
            DESTINATION ${ZTV_INSTALL_PRIVATE}/WLDtimeline)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/zentavio.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/zentavio.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zentavio)

    file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${ZTV_INSTALL_PRIVATE}/zentavio)
    install(CODE "
        set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(MAKE_DIRECTORY \"\${bin}\")
        file(CREATE_LINK \"${link_target}\" \"\${bin}/zentavio\" SYMBOLIC)
        message(STATUS \"Installing: \${bin}/zentavio -> ${link_target}\")")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentavio)
set(CPACK_PACKAGE_VENDOR "Zentavio developers")
set(CPACK_PACKAGE_CONTACT "Zentavio developers <zentavio@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Lists the stations a DAB tuner finds, plays and records them with its own Layer II, HE-AAC v2 and MPEG
Surround decoders, and shows their labels, slideshows, websites and news in its window. The package
includes a stand-in tuner library that plays ETI recordings, and two demo ensembles.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps must not look for the private stick library among the system's packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
include(CPack)
