# The Debian package: cmake --build <folder> --target package (or cpack in the
# folder) writes ovarel_<version>_<arch>.deb. Build it from a Release folder
# (./run.sh's build/); the package holds whatever the project installs.

include(GNUInstallDirs)
set(OVAREL_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(OVAREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/ovarel)

# The starter catalogue lies in share/ovarel beside bin/, where the program looks
# for it relative to itself. The build folder is laid out the same way, so that
# build/ui/ovarel finds build/share/ovarel/matiere.ref before any installation.
configure_file(${PROJECT_SOURCE_DIR}/data/matiere.ref
               ${CMAKE_BINARY_DIR}/share/ovarel/matiere.ref COPYONLY)
install(FILES ${PROJECT_SOURCE_DIR}/data/matiere.ref DESTINATION ${CMAKE_INSTALL_DATADIR}/ovarel)

# Debian's documentation files: the copyright, the changelog and the manual page,
# compressed as Debian wants them (maximum compression, no time stamp inside).
execute_process(COMMAND date -u -R -d "${OVAREL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE OVAREL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(OVAREL_DOC_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging)
configure_file(${OVAREL_PACKAGING_DIR}/changelog.in ${OVAREL_DOC_BUILD_DIR}/changelog @ONLY)
configure_file(${OVAREL_PACKAGING_DIR}/ovarel.1.in ${OVAREL_DOC_BUILD_DIR}/ovarel.1 @ONLY)
configure_file(${OVAREL_PACKAGING_DIR}/ovarel-journal.1.in ${OVAREL_DOC_BUILD_DIR}/ovarel-journal.1
               @ONLY)
foreach(doc changelog ovarel.1 ovarel-journal.1)
    execute_process(COMMAND gzip -9nc ${OVAREL_DOC_BUILD_DIR}/${doc}
                    OUTPUT_FILE ${OVAREL_DOC_BUILD_DIR}/${doc}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${OVAREL_PACKAGING_DIR}/copyright ${OVAREL_DOC_BUILD_DIR}/changelog.gz
        DESTINATION ${OVAREL_DOC_DIR})
install(FILES ${OVAREL_DOC_BUILD_DIR}/ovarel.1.gz ${OVAREL_DOC_BUILD_DIR}/ovarel-journal.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The manual pages of the two commands, written from their --help each time
# the command is built.
function(ovarel_man_page command summary)
    set(page ${OVAREL_DOC_BUILD_DIR}/${command}.1)
    add_custom_command(OUTPUT ${page} ${page}.gz
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${command}> -DNAME=${command}
                "-DSUMMARY=${summary}" -DVERSION=${PROJECT_VERSION} -DDATE=${OVAREL_RELEASE_DATE}
                "-DSUBCOMMANDS=${ARGN}" -DOUTPUT=${page}
                -P ${OVAREL_PACKAGING_DIR}/ManFromHelp.cmake
        DEPENDS ${command} ${OVAREL_PACKAGING_DIR}/ManFromHelp.cmake
        COMMENT "Writing the manual page of ${command} from its --help"
        VERBATIM)
    add_custom_target(${command}_man_page ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
ovarel_man_page(ovarel-volume "volume des modèles 3D (STL, 3MF, OBJ, PLY) pour Ovarel")
ovarel_man_page(ovarel-catalogue "le catalogue des matières d'Ovarel en CSV et en tableau"
                export import list)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ovarel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Atelier Ovarel")
set(CPACK_PACKAGE_CONTACT ${OVAREL_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${OVAREL_HOMEPAGE})
# The libraries are found by dpkg-shlibdeps; the fonts that stand in for the
# faces the windows name are loaded by name, and Qt's SQLite and PostgreSQL
# drivers of the casting journal are plugins loaded by name, so they are
# declared here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-liberation, fonts-urw-base35, fonts-blankenburg, libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "grams of A and B for vacuum casting in two-component resins")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ovarel is for workshops that cast parts under vacuum in two-component
resins and elastomers. From the volume of the part (a prism, a cylinder,
or a volume taken from a 3-D design program) and a material from the
workshop's catalogue, it tells the operator how many grams of A and of B
to weigh out, and which bowl of the casting machine each goes in.")
include(CPack)
