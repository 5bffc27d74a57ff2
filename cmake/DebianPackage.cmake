# The Debian package that `make package` (cpack in the build folder) makes. Besides what
# `make install` puts in place, it holds what Debian asks of every package: a machine-readable
# copyright file in place of LICENSE, whose text it carries, and a compressed changelog.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "loopfinder developers <loopfinder-dev@users.noreply.github.com>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The picture's text needs some sans-serif font that Fontconfig can find.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core | fonts-freefont-ttf | fonts-liberation2")
# loopfinder-names loops --format dot writes what Graphviz draws.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "graphviz")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
file(READ ${CMAKE_SOURCE_DIR}/packaging/description.txt CPACK_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_STRIP_FILES ON)
# The package holds the program and its manual page (component Unspecified) and the Debian
# files, not LICENSE, whose text the copyright file already carries.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")

# The stripped programs also lose the compilers' version notes, which Debian's own packaging
# tools remove as well.
set(loopfinder_programs loopfinder)
if(TARGET loopfinder-names)
    list(APPEND loopfinder_programs loopfinder-names)
endif()
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(program ${loopfinder_programs})
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")

# The copyright file, made from LICENSE: its copyright line, then the permission text as the
# Expat licence's paragraph (lines indented by one space, empty lines as " .").
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n+(Permission[^\n].*)$")
    message(FATAL_ERROR "LICENSE: no copyright line followed by the permission text")
endif()
set(loopfinder_copyright "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" loopfinder_license_text)
string(REPLACE "\n" "\n " loopfinder_license_text " ${loopfinder_license_text}")
string(REGEX REPLACE "\n \n" "\n .\n" loopfinder_license_text "${loopfinder_license_text}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/debian/copyright
               @ONLY)

# The changelog's newest entry must be this version; a version bump needs an entry.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^loopfinder \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}")
endif()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/debian/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)

install(FILES ${CMAKE_BINARY_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

# CPack builds the install's prerequisites before it packs; the package needs its own targets
# only (`make package` builds them), not the tests and benchmarks of a tree that has them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
