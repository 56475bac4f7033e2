# The manual pages tarvik(1) and tarvik-grab(1) and tarvik-grab's bash and
# zsh completions, made at build time by tarvik-manpages from tarvik-grab's
# option table (the one --help prints), so they never fall behind it. They
# land in the build tree's share/ as they are installed.
include(GNUInstallDirs)

# The pages' own code, apart from tarvik_grab_lib so tarvik-grab never
# carries it; the tests check it too.
add_library(tarvik_grab_docs STATIC ${PROJECT_SOURCE_DIR}/src/grab/manpages.cpp)
target_link_libraries(tarvik_grab_docs PUBLIC tarvik_grab_lib PRIVATE tarvik_warnings)

add_executable(tarvik-manpages ${PROJECT_SOURCE_DIR}/src/grab/manpages_main.cpp)
target_link_libraries(tarvik-manpages PRIVATE tarvik_grab_docs tarvik_warnings)
# Not beside the programs: bin/ is their program folder and what ships.
set_target_properties(tarvik-manpages PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# The footer's date; SOURCE_DATE_EPOCH, when set, makes it reproducible.
string(TIMESTAMP TARVIK_MAN_DATE "%Y-%m-%d" UTC)
set(TARVIK_SHARE_DIR ${CMAKE_BINARY_DIR}/share)
set(TARVIK_MAN_PAGES ${TARVIK_SHARE_DIR}/man/man1/tarvik.1 ${TARVIK_SHARE_DIR}/man/man1/tarvik-grab.1)
set(TARVIK_BASH_COMPLETION ${TARVIK_SHARE_DIR}/bash-completion/completions/tarvik-grab)
set(TARVIK_ZSH_COMPLETION ${TARVIK_SHARE_DIR}/zsh/vendor-completions/_tarvik-grab)
add_custom_command(
    OUTPUT ${TARVIK_MAN_PAGES} ${TARVIK_BASH_COMPLETION} ${TARVIK_ZSH_COMPLETION}
    COMMAND tarvik-manpages ${TARVIK_SHARE_DIR} ${TARVIK_MAN_DATE}
    DEPENDS tarvik-manpages
    COMMENT "Writing the manual pages and tarvik-grab's shell completions"
    VERBATIM)
# The pages are installed compressed, as Debian's policy asks, without a name
# or time in the header so a rebuild gives the same bytes.
set(TARVIK_MAN_PAGES_GZ)
foreach(page ${TARVIK_MAN_PAGES})
    add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9nkf ${page} DEPENDS ${page} VERBATIM)
    list(APPEND TARVIK_MAN_PAGES_GZ ${page}.gz)
endforeach()
add_custom_target(tarvik-manpages-out ALL
    DEPENDS ${TARVIK_MAN_PAGES_GZ} ${TARVIK_BASH_COMPLETION} ${TARVIK_ZSH_COMPLETION})

install(FILES ${TARVIK_MAN_PAGES_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TARVIK_BASH_COMPLETION}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${TARVIK_ZSH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
